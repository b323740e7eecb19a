/*
 * Checks how options and window placements are read from and written to a settings store. Nearly
 * all of it runs against an in-memory store, so a test can plant the exact text of a setting
 * before a load, or inspect it after a save. Loads run over structs that may already hold start-up
 * values, and the checks tell apart fields that are replaced, kept or set back to a default. The
 * last test uses QSettings and the program's own per-user entry, so it clears that entry at both
 * ends.
 */
#include "settings.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace {

class TMapStore : public TSettingsStore {
public:
    // A name that was never stored gives nullopt, while a planted empty text comes back as a
    // present but empty value.
    std::optional<std::string> ReadSetting(const std::string& name) const override {
        auto found = values.find(name);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    void WriteSetting(const std::string& name, const std::string& text) override {
        values[name] = text;
        // A second write of a name replaces its text but adds another entry here, so the order
        // check in the save test catches duplicates as well as wrong order.
        order.push_back(name);
    }
    std::map<std::string, std::string> values;
    std::vector<std::string> order;
};

bool AnyFont(const std::string&) {
    return true;
}

TEST(Settings, EmptyStoreGivesTheDefaults) {
    TMapStore store;
    TSheetexOptions options;
    options.fontName = "DejaVu Sans Mono";
    options.paperColour = 0xF0F0F0;
    LoadOptions(store, options, AnyFont);
    EXPECT_EQ(options.fontName, "DejaVu Sans Mono"); // the start-up choice stays
    EXPECT_EQ(options.fontSize, 12);
    EXPECT_FALSE(options.showColours);
    EXPECT_EQ(options.paperColour, 0xF0F0F0);
    EXPECT_FALSE(options.printColours);
    EXPECT_FALSE(options.printCollated);
    EXPECT_FALSE(options.printBatched);
    EXPECT_TRUE(options.printToFit);
    EXPECT_EQ(options.statusCodes,
              (std::vector<std::string>{"UnRead", "Read", "Approved", "Rejected"}));
    EXPECT_EQ(options.statusDescriptions.front(), "Drawing has not been displayed");
    EXPECT_EQ(options.userAttributeNumber, 0);
    EXPECT_TRUE(options.createPackagesIn.empty());
}

TEST(Settings, OnlyTheExactWordYesIsOn) {
    // The two settings have opposite defaults, which separates "off" from "not set": "yes" turns
    // fit off although its default is on, while empty text leaves it on.
    struct Case {
        const char* text;
        bool showColours;
        bool printToFit;
    } cases[] = {
        {"Yes", true, true},  {"yes", false, false}, {"YES", false, false},
        {"No", false, false}, {"1", false, false},   {"", false, true}, // empty: fit's default
    };
    for (const Case& c : cases) {
        TMapStore store;
        store.values["Show Colours"] = c.text;
        store.values["Print To Fit"] = c.text;
        TSheetexOptions options;
        LoadOptions(store, options, AnyFont);
        EXPECT_EQ(options.showColours, c.showColours) << c.text;
        EXPECT_EQ(options.printToFit, c.printToFit) << c.text;
    }
}

TEST(Settings, FontNameNotInstalledKeepsTheStartUpFontAndBadNumbersFallBack) {
    TMapStore store;
    store.values["Font Name"] = "No Such Face";
    store.values["Font Size"] = "twelve";
    store.values["User Attribute Number"] = "3x";
    // As an unsigned 32-bit number this is 4294967296 - 16777216 = 4278190080, or 0xFF000000.
    store.values["Paper Colour"] = "-16777216";
    TSheetexOptions options;
    options.fontName = "Courier New";
    // Starts at neither 0 nor 3, so the result 0 shows that "3x" is not read as 3 and that the
    // start-up number is not kept, unlike the font name.
    options.userAttributeNumber = 5;
    LoadOptions(store, options, [](const std::string& face) { return face == "Courier New"; });
    EXPECT_EQ(options.fontName, "Courier New");
    EXPECT_EQ(options.fontSize, 12);
    EXPECT_EQ(options.userAttributeNumber, 0);
    EXPECT_EQ(options.paperColour, 0xFF000000L); // signed decimal read back as the same bits
}

TEST(Settings, SaveWritesEveryValueInOrderAndReadsBack) {
    TSheetexOptions saved;
    saved.fontName = "DejaVu Sans Mono";
    saved.fontSize = 14;
    saved.showColours = true;
    saved.paperColour = 0x102030;
    saved.printToFit = false;
    saved.printBatched = true;
    saved.statusCodes = {"A", "B"};
    saved.statusDescriptions = {"Alpha", "Beta"};
    saved.userAttributeNumber = 2;
    saved.createPackagesIn = "%MODEL%\\kdz";
    saved.showNested = true;
    TMapStore store;
    SaveOptions(store, saved);
    EXPECT_EQ(store.order, SavedSettingNames());
    // Indexing the map adds an empty text for a missing name, so a setting that was not saved
    // fails the comparison instead of throwing.
    EXPECT_EQ(store.values["Print To Fit"], "No");
    EXPECT_EQ(store.values["Show Colours"], "Yes");
    EXPECT_EQ(store.values["Status Codes"], "A\r\nB");
    EXPECT_EQ(store.values["Paper Colour"], std::to_string(0x102030));

    TSheetexOptions loaded;
    LoadOptions(store, loaded, AnyFont);
    EXPECT_EQ(loaded.fontName, saved.fontName);
    EXPECT_EQ(loaded.fontSize, 14);
    EXPECT_TRUE(loaded.showColours);
    EXPECT_EQ(loaded.paperColour, 0x102030);
    EXPECT_FALSE(loaded.printToFit);
    EXPECT_TRUE(loaded.printBatched);
    EXPECT_EQ(loaded.statusCodes, saved.statusCodes);
    EXPECT_EQ(loaded.statusDescriptions, saved.statusDescriptions);
    EXPECT_EQ(loaded.userAttributeNumber, 2);
    EXPECT_EQ(loaded.createPackagesIn, saved.createPackagesIn);
    EXPECT_TRUE(loaded.showNested);
}

TEST(Settings, PlacementsParseOrStayUnchanged) {
    EXPECT_EQ(ParsePlacement("2,10,20,800,600"), (TWindowPlacement{2, 10, 20, 800, 600}));
    EXPECT_EQ(ParsePlacement("0, -4, 5, 6, 7"), (TWindowPlacement{0, -4, 5, 6, 7}));
    // Refused here are a wrong count of numbers, a first number of 3, a letter and an empty field;
    // spaces after the commas were accepted above.
    for (const char* bad : {"", "1,2,3,4", "1,2,3,4,5,6", "3,0,0,10,10", "0,a,0,10,10", "0,,0,1,1"})
        EXPECT_FALSE(ParsePlacement(bad)) << bad;
    EXPECT_EQ(FormatPlacement({1, -8, 9, 640, 480}), "1,-8,9,640,480");

    TMapStore store;
    store.values["MainWindow"] = "broken";
    store.values["ChildWindows"] = "2";
    TWindowSettings windows;
    windows.mainWindow = TWindowPlacement{0, 1, 2, 3, 4};
    LoadWindowSettings(store, windows);
    EXPECT_EQ(windows.mainWindow, (TWindowPlacement{0, 1, 2, 3, 4}));
    EXPECT_EQ(windows.childWindows, 2);
    // The 2 from the previous load is still in the struct; a refused number resets it to 0,
    // whereas the broken main window text left that placement alone.
    store.values["ChildWindows"] = "1"; // only normal or maximized
    LoadWindowSettings(store, windows);
    EXPECT_EQ(windows.childWindows, 0);
}

TEST(Settings, QSettingsStoreUsesTheProgramsKey) {
    {
        // The inner scope destroys this object, which writes out the clearing, before the store
        // under test is made.
        QSettings clean("QUARRIK", "Sheetex");
        clean.clear();
    }
    TQSettingsStore store;
    EXPECT_FALSE(store.ReadSetting("Show Colours"));
    store.WriteSetting("Show Colours", "Yes");
    EXPECT_EQ(store.ReadSetting("Show Colours"), "Yes");
    // A second QSettings with the same names sees the change at once within one process, so this
    // checks the key without going through ReadSetting.
    QSettings direct("QUARRIK", "Sheetex");
    EXPECT_EQ(direct.value("Show Colours").toString(), "Yes");
    direct.clear();
}

} // namespace
