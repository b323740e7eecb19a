#pragma once
// modrover-cli: the model library from the command line.
//   modrover-cli info FILE [--bodies]   the model as one JSON object
//   modrover-cli save IN OUT            reads a model and writes it in the newest version
//   modrover-cli pick FILE --origin X,Y,Z --dir X,Y,Z [--type 0..4] [--tolerance T] [--far F]
//                                       the model-wide pick along one ray as JSON
// Results go to standard output, usage and errors to standard error; "--help" anywhere prints
// the usage to standard output and does nothing else. Exit status: 0 success, 1 file refused,
// 2 bad usage.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelmessages.h"

class KelGLEntity;

// The program: args are the words after the program's name.
int RunModroverCli(const std::vector<std::string>& args);

// The commands; args are the words after the command's name.
int RunInfoCommand(const std::vector<std::string>& args);
int RunSaveCommand(const std::vector<std::string>& args);
// The pick's tolerance defaults to the first stored view's half extent / 40 (or, without a view,
// a fortieth of half the model's diagonal); far defaults to no limit.
int RunPickCommand(const std::vector<std::string>& args);

// The usage on standard error; returns the bad-usage status 2.
int CliUsage();

// A picked element as JSON: "vertex", "edge", "arc", "face" or "hole" with its data.
nlohmann::ordered_json PickedElementJson(const KelGLEntity* element);

// Collects the model's messages so that they can be reported as one error.
class KelCollectedMessages : public KelMessages {
public:
    void Message(const std::string& text) override {
        if (!all.empty())
            all += "\n";
        all += text;
    }
    std::string all;
};
