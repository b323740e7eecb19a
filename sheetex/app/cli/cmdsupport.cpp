/*
 * Turns the outcome of a command into output and an exit status. A result goes to out as JSON
 * together with the logged messages and gives 0. A failure takes the same path with an error text
 * added, repeats that text on err and gives 1, so a reader of out gets JSON either way. Wrong
 * arguments produce no JSON, only the reason and the usage text on err, and give 2.
 */
#include "cmdsupport.h"

#include "codepage.h"
#include "registercommands.h"

std::string JsonText(const std::string& text) {
    return AnsiToUtf8(text);
}

int PrintJson(std::ostream& out, nlohmann::json j, const TMessageLog& log) {
    std::vector<std::string> messages;
    for (const std::string& m : log.texts)
        messages.push_back(JsonText(m));
    j["messages"] = messages;
    // Bytes that are not valid UTF-8 come out as the replacement character; with the default
    // handler dump would throw instead.
    out << j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

int Fail(std::ostream& out, std::ostream& err, const std::string& command,
         const std::string& message, const TMessageLog& log, nlohmann::json j) {
    // The default j is null and becomes an object through this assignment.
    j["error"] = JsonText(message);
    PrintJson(out, std::move(j), log);
    err << "sheetex-cli " << command << ": " << JsonText(message) << "\n";
    return 1;
}

int UsageError(std::ostream& err, const std::string& command, const std::string& reason) {
    err << "sheetex-cli " << command << ": " << reason << "\n" << RegisterCommandsUsage();
    return 2;
}

const char* RegisterCommandsUsage() {
    return "usage: sheetex-cli register MODEL_DIR_OR_PACKAGE [--nested] [--hide-missing]\n"
           "       sheetex-cli package create OUT.kdz MODEL_DIR [CAT/MARK ...] [--cam] [--model]\n"
           "       sheetex-cli package list PKG\n"
           "       sheetex-cli package add PKG CAT/MARK ... [--model-dir DIR] [--cam]\n"
           "       sheetex-cli package remove PKG CAT/MARK ... [--cam]\n"
           "       sheetex-cli package extract PKG DIR [--overwrite] [--delete-cancelled]\n"
           "       sheetex-cli package status PKG CAT/MARK CODE [--review OUT.kdz]\n"
           "       sheetex-cli mail FILE... --to \"A; B\" [--cc ...] [--subject S] "
           "[--body-file F] [--smtp HOST:PORT]\n";
}
