#pragma once
// The measuring tool of a view: two points taken by clicks, each snapped to what lies under the
// cursor by the current snap mode, and the distance between them.

#include <string>
#include <string_view>

#include "kellength.h"
#include "kelvector.h"

struct KelPickResult;

// One snap mode: its command id, menu text, status-bar prompt, the pick type it asks of the
// model-wide pick, and the message shown when nothing suitable lies under the cursor.
struct KelSnapMode {
    int id;
    const char* menuText;
    const char* prompt;
    int pickType;
    const char* missing;
    // Its name on the command line.
    const char* name;
};

namespace kelsnap {
inline constexpr int kNone = 5301;
inline constexpr int kVertex = 5302;
inline constexpr int kMidpoint = 5303;
inline constexpr int kCentre = 5304;
inline constexpr int kLinePerpendicular = 5305;
inline constexpr int kFacePerpendicular = 5306;
inline constexpr int kCount = 6;
} // namespace kelsnap

// The six modes in menu order.
const KelSnapMode* KelSnapModes();
// The mode of a command id or command-line name, or null.
const KelSnapMode* KelFindSnapMode(int id);
const KelSnapMode* KelFindSnapMode(std::string_view name);

// "Distance = %s  (%s, %s, %s)" with the length of second - first and its signed components.
std::string KelDistanceText(const KelVector& first, const KelVector& second,
                            const KelLengthUnits& units);

// The point a mode takes from a pick's answer. `first` is the point already held, if any: the
// perpendicular modes drop their second point from it onto the picked line or face. Returns false,
// with the mode's message, when the answer holds nothing the mode can use.
bool KelSnapPoint(const KelSnapMode& mode, const KelPickResult& pick, const KelVector* first,
                  KelVector& point, std::string& message);

class KelMeasure {
public:
    // What a click did: nothing (tool off), an error to show, a point taken, or the distance
    // report after the second point (the tool is then off again).
    enum class Outcome { Ignored, Error, FirstPoint, Distance };

    bool Active() const { return active_; }
    // Switching on starts with no points; switching off forgets them. The snap mode stays.
    void SetActive(bool on);
    void Toggle() { SetActive(!active_); }

    int SnapMode() const { return snapMode_; }
    const KelSnapMode& Mode() const { return *KelFindSnapMode(snapMode_); }
    // False for an id that is no snap mode (nothing changes).
    bool SetSnapMode(int id);
    int PickType() const { return Mode().pickType; }
    const char* Prompt() const { return Mode().prompt; }

    int Count() const { return count_; }
    const KelVector& First() const { return first_; }
    const KelVector& Second() const { return second_; }
    // The first free point becomes p; a third point is never taken.
    void AddPoint(const KelVector& p);

    // One click's pick answer: takes its point by the snap mode; the second point produces the
    // distance report in `text` and switches the tool off. An error leaves the points as they are
    // and gives the mode's message in `text`.
    Outcome Click(const KelPickResult& pick, const KelLengthUnits& units, std::string& text);

    // The marker colour (yellow).
    float markerColour[3] = {1.0f, 1.0f, 0.0f};

private:
    bool active_ = false;
    KelVector first_;
    KelVector second_;
    int count_ = 0;
    int snapMode_ = kelsnap::kNone;
};
