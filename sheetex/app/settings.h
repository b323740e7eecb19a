#pragma once
// The settings store: string values of one key ("QUARRIK" / "Sheetex"). Booleans are the words
// "Yes" and "No" (only "Yes" reads as on), integers are decimal and a window placement is five
// comma-separated integers: state, left, top, width, height.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QSettings;

// Where the values live. The program uses QSettings; tests may use a map.
class TSettingsStore {
public:
    virtual ~TSettingsStore() = default;
    // The stored text, or nothing when the value (or the whole key) is missing.
    virtual std::optional<std::string> ReadSetting(const std::string& name) const = 0;
    // Errors are swallowed: a value that cannot be written is lost.
    virtual void WriteSetting(const std::string& name, const std::string& text) = 0;
};

// QSettings with organisation "QUARRIK" and application "Sheetex" (user scope).
class TQSettingsStore : public TSettingsStore {
public:
    TQSettingsStore();
    ~TQSettingsStore() override;
    std::optional<std::string> ReadSetting(const std::string& name) const override;
    void WriteSetting(const std::string& name, const std::string& text) override;

private:
    QSettings* settings_;
};

// Window state in a placement: 0 normal, 1 minimized, 2 maximized.
struct TWindowPlacement {
    int state = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TWindowPlacement&) const = default;
};

std::string YesNoText(bool value);
bool IsYesText(const std::string& text);
std::string FormatPlacement(const TWindowPlacement& placement);
// Any parse failure (not five integers, a state outside 0..2) gives nothing.
std::optional<TWindowPlacement> ParsePlacement(const std::string& text);
// Lines split at CR LF (a lone LF also ends a line); a trailing line break adds no line.
std::vector<std::string> SplitLines(const std::string& text);
std::string JoinLines(const std::vector<std::string>& lines);
// A whole decimal integer (sign allowed, no blanks); nothing otherwise.
std::optional<long long> ParseDecimal(const std::string& text);

// Every option that "Save Settings" and exit write, with its start-up value.
struct TSheetexOptions {
    std::string fontName;
    int fontSize = 12;
    bool showColours = false;
    long paperColour = 0xFFFFFF; // the system window colour, set by the main window
    bool printColours = false;
    bool printCollated = false;
    bool printBatched = false;
    bool printToFit = true;
    std::vector<std::string> statusCodes{"UnRead", "Read", "Approved", "Rejected"};
    std::vector<std::string> statusDescriptions{"Drawing has not been displayed",
                                                "Drawing has been displayed", "Drawing is Approved",
                                                "Drawing is Rejected"};
    bool hideMissing = false;
    bool hideNotIncluded = false;
    bool includeCamData = false;
    int userAttributeNumber = 0;
    std::string createPackagesIn;
    std::string extractPackagesTo;
    bool overwriteOnExtract = false;
    bool deleteCancelledOnExtract = false;
    bool packagedXRefsView = false;
    bool packagedXRefsCreate = false;
    bool showNested = false;
};

// Reads every value of the table into the options. Missing or unreadable values keep or set the
// documented default; a font name for which isInstalledFont answers false is ignored.
void LoadOptions(const TSettingsStore& store, TSheetexOptions& options,
                 const std::function<bool(const std::string&)>& isInstalledFont);
// Writes the values of "Save Settings" in their fixed order.
void SaveOptions(TSettingsStore& store, const TSheetexOptions& options);
// The names SaveOptions writes, in order.
const std::vector<std::string>& SavedSettingNames();

// Window placements and the child window state, written at exit only.
struct TWindowSettings {
    std::optional<TWindowPlacement> mainWindow;
    std::optional<TWindowPlacement> registerWindow;
    int childWindows = 0; // 0 normal, 2 maximized
};
// Placements that are missing or do not parse stay unchanged; "ChildWindows" other than 0 or 2
// reads as 0.
void LoadWindowSettings(const TSettingsStore& store, TWindowSettings& windows);
void SaveWindowSettings(TSettingsStore& store, const TWindowSettings& windows);
