#include <iostream>

#include "modeldoc.h"
#include "modrovercli.h"

int RunSaveCommand(const std::vector<std::string>& args) {
    // A word starting with "-" is an option, and save takes none: it names no file to write.
    if (args.size() != 2 || args[0].starts_with('-') || args[1].starts_with('-'))
        return CliUsage();
    KelCollectedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (!doc.Open(args[0]) || !doc.WriteModelFile(args[1])) {
        std::cerr << messages.all << "\n";
        return 1;
    }
    return 0;
}
