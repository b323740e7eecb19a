/*
 * Checks the table that turns colour numbers 0 to 255 into colours and names: its state when
 * created, the reverse lookup, the reading of its text format and the search for its file. A text
 * line holds index, red, green, blue and name, parted by commas. The loading tests feed text
 * straight in, and the search test writes real files into a temporary folder.
 */
#include "colours.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

TEST(ColorMap, CreatedBlackWithNumberNames) {
    TColorMap map;
    EXPECT_EQ(map.IndexToColor(0), 0u);
    EXPECT_EQ(map.IndexToColor(255), 0u);
    EXPECT_EQ(map.GetColorName(17), "17");
    EXPECT_EQ(map.HighestIndex(), 0);
    map.SetColor(3, 1, 2, 3);
    // Red is in the lowest byte, then green, then blue.
    EXPECT_EQ(map.IndexToColor(3), 1u + 2u * 256u + 3u * 65536u);
}

TEST(ColorMap, ColorToIndexGivesTheLowestIndex) {
    // Filling the table first leaves no other entry in the way. Index 9 is set before index 4, so
    // the result 4 shows that the lowest index counts and not the order of setting.
    TColorMap map;
    for (int i = 0; i < 256; ++i)
        map.SetColor(i, 1, 1, 1);
    map.SetColor(9, 255, 0, 0);
    map.SetColor(4, 255, 0, 0);
    EXPECT_EQ(map.ColorToIndex(RGBColor(255, 0, 0)), 4);
    EXPECT_EQ(map.ColorToIndex(RGBColor(0, 0, 1)), -1);
}

TEST(ColorMap, FileLinesCommentsSkipsAndStops) {
    TColorMap map;
    // A skipped line and a stop differ: after the short line and index 300 reading goes on to
    // index 7, but after index 6 the line for 8 is not taken. The name is whatever follows the
    // fourth comma, so it may hold commas itself. The highest index stays 7, since neither 300 nor
    // 6 was stored.
    map.LoadFromText("* colours of the detailing system\r\n"
                     "0, 255, 255, 255,White\r\n"
                     "5, 255, 0, 0,Red\r\n"
                     "1,2,3\r\n"            // three fields: skipped
                     "300, 1, 1, 1,Far\r\n" // index outside 0..255: skipped
                     " 7 ,0,128,0, 'Dark, green' \r\n"
                     "6, 0, 0, 255\r\n" // no name: stops
                     "8, 1, 1, 1,Never\r\n");
    EXPECT_EQ(map.IndexToColor(5), RGBColor(255, 0, 0));
    EXPECT_EQ(map.GetColorName(5), "Red");
    EXPECT_EQ(map.GetColorName(7), " 'Dark, green' "); // untrimmed, quotes kept
    EXPECT_EQ(map.IndexToColor(7), RGBColor(0, 128, 0));
    EXPECT_EQ(map.IndexToColor(6), 0u);
    EXPECT_EQ(map.GetColorName(8), "8");
    EXPECT_EQ(map.IndexToColor(0), 0u); // the stop turns colour 0 black
    EXPECT_EQ(map.GetColorName(0), "White");
    EXPECT_EQ(map.HighestIndex(), 7);
}

TEST(ColorMap, NonIntegerNumberStopsLoading) {
    TColorMap map;
    map.LoadFromText("1,10,10,10,A\n2,1.5,0,0,B\n3,1,1,1,C\n");
    EXPECT_EQ(map.IndexToColor(1), RGBColor(10, 10, 10));
    EXPECT_EQ(map.GetColorName(2), "2");
    EXPECT_EQ(map.GetColorName(3), "3");
}

TEST(ColorMap, SearchOrderOfTheFile) {
    TTempFolder tmp;
    // Each file fills a different index, so the name found there tells which file was opened. The
    // cad3d folder is a sibling of the program folder bin.
    tmp.Write("bin/colormap", "1,1,0,0,Bin\n");
    tmp.Write("CAD3D/ColorMap/colormap2", "2,2,0,0,Cad\n");
    tmp.Write("own/colormap", "3,3,0,0,Own\n");
    struct Case {
        std::string name;
        int index;
        std::string expected;
    } cases[] = {
        {(tmp.path / "own/colormap").string(), 3, "Own"},
        {"C:\\Quarrik\\colormap", 1, "Bin"},               // the program's folder
        {"colormap2", 2, "Cad"},                           // ..\cad3d\colormap, any letter case
        {(tmp.path / "OWN\\COLORMAP").string(), 3, "Own"}, // backslashes, other case
    };
    for (const Case& c : cases) {
        TColorMap map;
        map.SetProgramFolder((tmp.path / "bin").string());
        map.LoadFromFile(c.name);
        EXPECT_EQ(map.GetColorName(c.index), c.expected) << c.name;
    }
    TColorMap missing;
    missing.SetProgramFolder((tmp.path / "bin").string());
    missing.SetColor(0, 9, 9, 9);
    // A file that is not found leaves the map as it was; colour 0 is not blackened as it is by a
    // stop inside a file.
    missing.LoadFromFile("nothing-here");
    EXPECT_EQ(missing.IndexToColor(0), RGBColor(9, 9, 9));
}
