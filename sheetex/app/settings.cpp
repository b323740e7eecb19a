/*
 * Keeps the program's options and window placements as text under named keys. Small converters
 * turn switches, numbers, placements and line lists into text and back, and the load and save
 * functions apply them through TSettingsStore, which TQSettingsStore implements on QSettings.
 * Loading tolerates bad input: a value that is absent or cannot be read gives a default or leaves
 * the caller's member as it was, so the structures should hold sensible values beforehand. A key
 * is spelled out separately in loading, saving and, for the options, SavedSettingNames, and the
 * spellings must agree.
 */
#include "settings.h"

#include <QSettings>
#include <QString>

#include <charconv>

// These two names decide where QSettings keeps the values; with others, settings already saved
// would no longer be found.
TQSettingsStore::TQSettingsStore() : settings_(new QSettings("QUARRIK", "Sheetex")) {}

TQSettingsStore::~TQSettingsStore() {
    delete settings_;
}

std::optional<std::string> TQSettingsStore::ReadSetting(const std::string& name) const {
    const QString key = QString::fromStdString(name);
    // Keeps an absent key apart from one stored with empty text. LoadOptions depends on this for
    // the status lists.
    if (!settings_->contains(key))
        return std::nullopt;
    return settings_->value(key).toString().toStdString();
}

void TQSettingsStore::WriteSetting(const std::string& name, const std::string& text) {
    settings_->setValue(QString::fromStdString(name), QString::fromStdString(text));
    // Writes the change out at once instead of leaving it to QSettings' own later moment, so each
    // setting saved costs a sync.
    settings_->sync();
}

std::string YesNoText(bool value) {
    return value ? "Yes" : "No";
}

// The match is exact: "yes", "1" and empty text all count as off.
bool IsYesText(const std::string& text) {
    return text == "Yes";
}

// Accepts a whole decimal number and nothing around it: "42" and "-7" pass, while "12a", " 5",
// empty text and values too big for long long give nullopt.
std::optional<long long> ParseDecimal(const std::string& text) {
    long long value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a minus sign but not a plus, so a leading plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

// The order state, left, top, width, height is the one ParsePlacement reads back, as in
// "2,10,20,800,600".
std::string FormatPlacement(const TWindowPlacement& p) {
    return std::to_string(p.state) + "," + std::to_string(p.left) + "," + std::to_string(p.top) +
           "," + std::to_string(p.width) + "," + std::to_string(p.height);
}

// Splits at the commas and wants exactly five numbers, the first from 0 to 2. "0, 10,20,800,600"
// is accepted, since spaces around a part are trimmed before ParseDecimal, which would refuse
// them. A trailing comma leaves an empty last part, and that rejects the whole text.
std::optional<TWindowPlacement> ParsePlacement(const std::string& text) {
    std::vector<long long> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // Without a further comma the count is npos, so substr takes the rest of the text.
        std::string part = text.substr(start, comma == std::string::npos ? comma : comma - start);
        while (!part.empty() && part.front() == ' ')
            part.erase(part.begin());
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        auto value = ParseDecimal(part);
        // The limit of a million either way also makes the casts to int below lossless.
        if (!value || *value < -1000000 || *value > 1000000)
            return std::nullopt;
        values.push_back(*value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (values.size() != 5 || values[0] < 0 || values[0] > 2)
        return std::nullopt;
    return TWindowPlacement{int(values[0]), int(values[1]), int(values[2]), int(values[3]),
                            int(values[4])};
}

// Takes both "\r\n" and "\n" as line ends, so "A\r\nB\n\nC" gives "A", "B", an empty line and "C".
// A carriage return that is not followed by "\n" stays in its line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Adds a last line that has no line end. Text ending in a line end gets no extra empty line,
    // and empty text gives an empty list.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The break goes between lines and not after the last: "A" and "B" become "A\r\nB", which
// SplitLines takes apart again.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

// The same keys, in the same order, as SaveOptions writes; an option added there belongs here too.
// The window placement keys are not among them. The list is built once, so the reference stays
// valid for callers.
const std::vector<std::string>& SavedSettingNames() {
    static const std::vector<std::string> names{"Font Name",
                                                "Font Size",
                                                "Show Colours",
                                                "Paper Colour",
                                                "Print Colours",
                                                "Print Collated",
                                                "Print Batched",
                                                "Print To Fit",
                                                "Status Codes",
                                                "Status Descriptions",
                                                "Hide Missing Drawings",
                                                "Hide Drawings Not Included",
                                                "Include CAM Data",
                                                "User Attribute Number",
                                                "Create Packages In",
                                                "Extract Packages To",
                                                "Overwrite Existing On Extract",
                                                "Delete Cancelled On Extract",
                                                "Use Packaged XRefs View",
                                                "Use Packaged XRefs Create",
                                                "Show Nested"};
    return names;
}

namespace {

// Makes an absent key look like an empty one. Where the difference matters, ReadSetting is called
// directly.
std::string Text(const TSettingsStore& store, const char* name) {
    return store.ReadSetting(name).value_or(std::string());
}

// An absent switch is off; an option that should default to on needs its own handling, as "Print
// To Fit" has.
bool Switch(const TSettingsStore& store, const char* name) {
    return IsYesText(Text(store, name));
}

int Integer(const TSettingsStore& store, const char* name, int fallback) {
    auto value = ParseDecimal(Text(store, name));
    // The range is tested before the cast, so "3000000000" gives the fallback and not a wrapped
    // number.
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return fallback;
    return int(*value);
}

} // namespace

// Fills o from the store. An empty isInstalledFont means that fonts are not checked.
void LoadOptions(const TSettingsStore& store, TSheetexOptions& o,
                 const std::function<bool(const std::string&)>& isInstalledFont) {
    const std::string font = Text(store, "Font Name");
    // A font that is not installed is passed over and o keeps the name it came with.
    if (!font.empty() && (!isInstalledFont || isInstalledFont(font)))
        o.fontName = font;
    o.fontSize = Integer(store, "Font Size", 12);
    // Integer's fallback covers only absent or unreadable text; a stored "0" or "-3" parses well
    // and is caught here.
    if (o.fontSize <= 0)
        o.fontSize = 12;
    o.showColours = Switch(store, "Show Colours");
    // Only the low 32 bits are kept, so 4294967297 becomes 1. Text that is no number leaves the
    // colour unchanged.
    if (auto paper = ParseDecimal(Text(store, "Paper Colour")))
        o.paperColour = long(*paper & 0xFFFFFFFF);
    o.printColours = Switch(store, "Print Colours");
    o.printCollated = Switch(store, "Print Collated");
    o.printBatched = Switch(store, "Print Batched");
    // Only an empty value gives the default; any text other than "Yes" is off.
    const std::string fit = Text(store, "Print To Fit");
    o.printToFit = fit.empty() || IsYesText(fit);
    // Read without Text on purpose of the difference: a key stored empty empties the list, while
    // an absent key keeps the list o already has.
    if (auto codes = store.ReadSetting("Status Codes"))
        o.statusCodes = SplitLines(*codes);
    if (auto descriptions = store.ReadSetting("Status Descriptions"))
        o.statusDescriptions = SplitLines(*descriptions);
    o.hideMissing = Switch(store, "Hide Missing Drawings");
    o.hideNotIncluded = Switch(store, "Hide Drawings Not Included");
    o.includeCamData = Switch(store, "Include CAM Data");
    o.userAttributeNumber = Integer(store, "User Attribute Number", 0);
    o.createPackagesIn = Text(store, "Create Packages In");
    o.extractPackagesTo = Text(store, "Extract Packages To");
    o.overwriteOnExtract = Switch(store, "Overwrite Existing On Extract");
    o.deleteCancelledOnExtract = Switch(store, "Delete Cancelled On Extract");
    o.packagedXRefsView = Switch(store, "Use Packaged XRefs View");
    o.packagedXRefsCreate = Switch(store, "Use Packaged XRefs Create");
    o.showNested = Switch(store, "Show Nested");
}

// Writes every option in the text form LoadOptions expects: Yes or No for switches, decimal for
// numbers, joined lines for lists.
void SaveOptions(TSettingsStore& store, const TSheetexOptions& o) {
    store.WriteSetting("Font Name", o.fontName);
    store.WriteSetting("Font Size", std::to_string(o.fontSize));
    store.WriteSetting("Show Colours", YesNoText(o.showColours));
    store.WriteSetting("Paper Colour", std::to_string(o.paperColour));
    store.WriteSetting("Print Colours", YesNoText(o.printColours));
    store.WriteSetting("Print Collated", YesNoText(o.printCollated));
    store.WriteSetting("Print Batched", YesNoText(o.printBatched));
    store.WriteSetting("Print To Fit", YesNoText(o.printToFit));
    store.WriteSetting("Status Codes", JoinLines(o.statusCodes));
    store.WriteSetting("Status Descriptions", JoinLines(o.statusDescriptions));
    store.WriteSetting("Hide Missing Drawings", YesNoText(o.hideMissing));
    store.WriteSetting("Hide Drawings Not Included", YesNoText(o.hideNotIncluded));
    store.WriteSetting("Include CAM Data", YesNoText(o.includeCamData));
    store.WriteSetting("User Attribute Number", std::to_string(o.userAttributeNumber));
    store.WriteSetting("Create Packages In", o.createPackagesIn);
    store.WriteSetting("Extract Packages To", o.extractPackagesTo);
    store.WriteSetting("Overwrite Existing On Extract", YesNoText(o.overwriteOnExtract));
    store.WriteSetting("Delete Cancelled On Extract", YesNoText(o.deleteCancelledOnExtract));
    store.WriteSetting("Use Packaged XRefs View", YesNoText(o.packagedXRefsView));
    store.WriteSetting("Use Packaged XRefs Create", YesNoText(o.packagedXRefsCreate));
    store.WriteSetting("Show Nested", YesNoText(o.showNested));
}

// A placement that is absent or does not parse leaves the member of w untouched.
void LoadWindowSettings(const TSettingsStore& store, TWindowSettings& w) {
    if (auto p = ParsePlacement(Text(store, "MainWindow")))
        w.mainWindow = p;
    if (auto p = ParsePlacement(Text(store, "RegisterWindow")))
        w.registerWindow = p;
    int child = Integer(store, "ChildWindows", 0);
    // Only 2 is taken over; any other number, such as 1, becomes 0, as does an absent key.
    w.childWindows = child == 2 ? 2 : 0;
}

// A placement that is not set is not written, so the one stored earlier stays in force.
void SaveWindowSettings(TSettingsStore& store, const TWindowSettings& w) {
    if (w.mainWindow)
        store.WriteSetting("MainWindow", FormatPlacement(*w.mainWindow));
    if (w.registerWindow)
        store.WriteSetting("RegisterWindow", FormatPlacement(*w.registerWindow));
    store.WriteSetting("ChildWindows", std::to_string(w.childWindows));
}
