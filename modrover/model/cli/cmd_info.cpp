/*
 * Opens a model and prints its contents as one JSON object, or `ok` false with the collected
 * messages and status 1 when it cannot be opened.
 */
#include <iostream>
#include <memory>

#include "cliprocess.h"
#include "modeldoc.h"
#include "modeljson.h"
#include "modrovercli.h"

int RunInfoCommand(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2 || args[0].starts_with('-') ||
        (args.size() == 2 && args[1] != "--bodies"))
        return CliUsage();
    KelCollectedMessages messages;
    KelMessagesGuard guard(messages);
    auto kept = std::make_unique<KelModelDoc>();
    // Taken before the move: moving the unique_ptr empties `kept` but leaves the document at the
    // same address, so the reference stays good.
    KelModelDoc& doc = *kept;
    // The document lives to the end of the process, which follows the printing.
    KelKeepUntilExit(std::move(kept));
    if (!doc.Open(args[0])) {
        const nlohmann::ordered_json j = {{"ok", false}, {"error", messages.all}};
        std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
        return 1;
    }
    const nlohmann::ordered_json j = ModelInfo(doc, args.size() == 2);
    std::cout << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}
