#pragma once
// modrover-cli: the model library from the command line.
//   modrover-cli info FILE [--bodies]   the model as one JSON object
//   modrover-cli save IN OUT            reads a model and writes it in the newest version
//   modrover-cli pick FILE --origin X,Y,Z --dir X,Y,Z [--type 0..4] [--tolerance T] [--far F]
//                                       the model-wide pick along one ray as JSON
//   modrover-cli snap FILE --origin X,Y,Z --dir X,Y,Z --mode MODE [--from X,Y,Z] [--tolerance T]
//                                       the point the measuring tool takes along one ray
//   modrover-cli measure FILE --from X,Y,Z --to X,Y,Z
//                                       the distance report in the model's units
//   modrover-cli find FILE --mark M | --assembly A
//                                       the items found and the view that shows the first
//   modrover-cli length format MM [--imperial] [--fraction N] | parse TEXT [--imperial]
//                                       a length as text and back
// Results go to standard output, usage and errors to standard error; "--help" anywhere prints
// the usage to standard output and does nothing else. Exit status: 0 success, 1 file refused (or,
// for snap, find and length parse, nothing suitable found or text not read: the JSON object then
// carries the message), 2 bad usage.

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
// MODE is none, vertex, midpoint, centre, line-perpendicular or face-perpendicular; --from is the
// first point the perpendicular modes drop their point from. Prints {hit, body, mark, point,
// message}: point is null and message the mode's message when nothing suits.
int RunSnapCommand(const std::vector<std::string>& args);
// Prints {text}: "Distance = ..." as the measuring tool reports it.
int RunMeasureCommand(const std::vector<std::string>& args);
// Prints {found: [{body, kind, mark}], target, half_extent}: body is the index among the model's
// bodies (kind "curve": its curved members, kind "assembly": its assemblies); target and half
// extent are what showing the first item sets in a 1280 x 800 view along the first stored view
// (else iso1), fitted for a mark and not for an assembly, as the find dialogs start.
int RunFindCommand(const std::vector<std::string>& args);
// format prints {text} (denominator 16 unless --fraction says); parse prints {ok, mm}.
int RunLengthCommand(const std::vector<std::string>& args);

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
