// modrover-cli: the model library from the command line.
//   modrover-cli info FILE [--bodies]   the model as one JSON object
//   modrover-cli save IN OUT            reads a model and writes it in the newest version
//   modrover-cli pick ...               ray picks (see pick_command.h)
// Exit status: 0 success, 1 file refused, 2 bad usage.

#include <iostream>
#include <string>
#include <vector>

#include "info_command.h"
#include "modeldoc.h"
#include "modelmessages.h"
#include "pick_command.h"
#ifdef MODROVER_VIEW_COMMANDS
#include "view_commands.h"
#endif

namespace {

int Usage() {
    std::cerr
        << "usage: modrover-cli info FILE [--bodies]\n"
           "       modrover-cli save IN OUT\n"
           "       modrover-cli pick ...\n"
#ifdef MODROVER_VIEW_COMMANDS
           "       modrover-cli render FILE OUT.png [--view N | --direction NAME] [--size WxH]\n"
           "                    [--mode wire|hidden|shaded|transparent]\n"
           "       modrover-cli export FILE OUT.stl|OUT.glb\n"
#endif
        ;
    return 2;
}

// Collects the model's messages so that they can be reported as one error.
class CollectedMessages : public KelMessages {
public:
    void Message(const std::string& text) override {
        if (!all.empty())
            all += "\n";
        all += text;
    }
    std::string all;
};

int Info(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--bodies"))
        return Usage();
    CollectedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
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

int Save(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage();
    CollectedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (!doc.Open(args[0]) || !doc.WriteModelFile(args[1])) {
        std::cerr << messages.all << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info")
        return Info(args);
    if (command == "save")
        return Save(args);
    if (command == "pick")
        return RunPickCommand(args);
#ifdef MODROVER_VIEW_COMMANDS
    if (command == "render")
        return RunRenderCommand(args);
    if (command == "export")
        return RunExportCommand(args);
#endif
    return Usage();
}
