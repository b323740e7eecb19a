/*
 * Builds one mail from the command line and the stored settings, sends it and prints a JSON
 * account of the result. The stored settings are read first, so that --smtp can replace the server
 * in them. Attachments, body file and recipient names are all checked before a transport is made,
 * so a wrong path or name stops the command with nothing sent. Messages raised on the way are
 * collected in a log that goes into the reports of success and failure alike.
 */
#include "cli.h"
#include "cmdsupport.h"
#include "mail.h"
#include "registercommands.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef SHEETEX_CLI_EXPORT
#include <QSettings>
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The mail settings of the program's settings store; the password is not among them.
TMailSettings ReadMailSettings() {
    // Without the Qt parts no store is read and the settings keep their initial values.
    TMailSettings settings;
#ifdef SHEETEX_CLI_EXPORT
    QSettings store("QUARRIK", "Sheetex");
    auto text = [&](const char* name) { return store.value(name).toString().toStdString(); };
    settings.server = text("Mail Server");
    // A missing or non-numeric entry converts to 0 and falls outside 1 to 65535, so the initial
    // port stays.
    if (int port = store.value("Mail Port").toString().toInt(); port > 0 && port < 65536)
        settings.port = port;
    settings.tls = text("Mail TLS") == "Yes";
    settings.user = text("Mail User");
    settings.from = text("Mail From");
    settings.addressBook = text("Address Book");
#endif
    return settings;
}

// Splits at the last colon: "host:2525" gives server "host" and port 2525. Without a colon the
// whole text is the server and the port keeps its earlier value. A bad port returns false before
// settings is touched.
bool ParseServer(const std::string& text, TMailSettings& settings) {
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        settings.server = text;
        return !text.empty();
    }
    int port = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, port);
    // ptr must reach the end, which refuses "host:25x"; colon == 0 refuses ":25", which names no
    // server.
    if (ec != std::errc() || ptr != end || port <= 0 || port > 65535 || colon == 0)
        return false;
    settings.server = text.substr(0, colon);
    settings.port = port;
    return true;
}

} // namespace

int RunMail(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << RegisterCommandsUsage();
        return 0;
    }
    TMailMessage message;
    TMailSettings settings = ReadMailSettings();
    std::string bodyFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--to" || a == "--cc" || a == "--subject" || a == "--body-file" || a == "--smtp") {
            if (i + 1 >= args.size())
                return UsageError(err, "mail", a + " needs a value");
            // A repeated option replaces its earlier value, so several recipients belong in one
            // value, which SplitNames takes apart later.
            const std::string& value = args[++i];
            if (a == "--to")
                message.to = value;
            else if (a == "--cc")
                message.cc = value;
            else if (a == "--subject")
                message.subject = value;
            else if (a == "--body-file")
                bodyFile = value;
            else if (!ParseServer(value, settings))
                return UsageError(err, "mail", "--smtp needs HOST:PORT");
        } else if (a == "--receipt") {
            message.receipt = true;
        } else if (a.starts_with("--")) {
            return UsageError(err, "mail", "unknown option \"" + a + "\"");
        } else {
            message.attachments.push_back(a);
        }
    }

    TMessageLog log;
    // Declared after the log it refers to, so it is destroyed first.
    TMessagesGuard guard(log);
    // Goes through the list by reference, because each path is replaced by its absolute form. A
    // folder is refused like a missing file.
    for (std::string& path : message.attachments) {
        if (!fs::is_regular_file(path))
            return Fail(out, err, "mail", "File Not Found \"" + path + "\"", log);
        path = fs::absolute(path).string();
    }
    if (!bodyFile.empty()) {
        // Binary mode keeps the file's line ends as they are.
        std::ifstream in(bodyFile, std::ios::binary);
        if (!in)
            return Fail(out, err, "mail", "File Not Found \"" + bodyFile + "\"", log);
        std::stringstream body;
        // An empty file makes this insertion set the stream's fail bit, but str() still gives an
        // empty body.
        body << in.rdbuf();
        message.body = body.str();
    }
    // Check Names against the address book, when there is one: names it cannot resolve stop
    // the command rather than being dropped silently.
    if (!settings.addressBook.empty()) {
        const auto book = ReadAddressBook(settings.addressBook);
        for (std::string* text : {&message.to, &message.cc}) {
            // The field is rewritten only after all its names are resolved. Without an address
            // book the names stay as typed.
            std::vector<std::string> resolved;
            for (const std::string& name : SplitNames(*text)) {
                std::string r = ResolveName(book, name);
                if (r.empty())
                    return Fail(out, err, "mail", "Cannot resolve name \"" + name + "\"", log);
                resolved.push_back(r);
            }
            if (!text->empty())
                *text = JoinNames(resolved);
        }
    }

    auto transport = MakeMailTransport(settings);
    const bool sent = MailFiles(*transport, message);
    // Built after the names are resolved, so "to" and "cc" show the resolved recipients. An empty
    // server setting is what marks the desktop transport.
    json j{{"to", SplitNames(message.to)},
           {"cc", SplitNames(message.cc)},
           {"subject", message.subject},
           {"attachments", message.attachments},
           {"transport", settings.server.empty() ? "desktop" : "smtp"},
           {"sent", sent}};
    if (!sent) {
        if (!transport->lastError.empty())
            j["reason"] = transport->lastError;
        // The last logged message becomes the error text, with a fixed one when the log is empty;
        // the JSON goes along to show what was tried.
        return Fail(out, err, "mail",
                    log.texts.empty() ? "MAPI Sendmail failed." : log.texts.back(), log, j);
    }
    return PrintJson(out, j, log);
}
