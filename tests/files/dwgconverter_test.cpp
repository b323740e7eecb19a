/*
 * Loads a converter library at run time through TDwgConverter and follows it from loading through
 * a good and a failed conversion to release, then checks that unusable libraries leave the
 * converter unloaded.
 */
#include "DwgConverter.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// The complete fake library sits in a folder on LD_LIBRARY_PATH (set by the test's
// environment), so it is found by its bare name as at start-up.
TEST(FilesDwgConverter, LoadsByNameWithAllThreeEntryPoints) {
    TDwgConverter converter;
    ASSERT_TRUE(converter.Load()) << "libdwgconverter.so not found on the library path";
    EXPECT_TRUE(converter.Loaded());
    EXPECT_EQ(converter.InitDwgConverter("ENG"), 1);

    const TTempFolder folder;
    const fs::path target = folder.path / "converted.dxf";
    EXPECT_TRUE(converter.ConvertDwgFile("/models/x.dwg", target.string(), 202));
    std::ifstream in(target);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("ENTITIES"), std::string::npos);
    // The stream is still open, which POSIX systems allow when a file is removed.
    fs::remove(target);

    EXPECT_FALSE(converter.ConvertDwgFile("/models/bad.dwg", target.string(), 205));
    EXPECT_EQ(converter.GetLastConvertError(), "Cannot convert /models/bad.dwg (version 205)");

    converter.Release();
    EXPECT_FALSE(converter.Loaded());
    // After the release a conversion fails quietly: the error text is empty and not the one left
    // by bad.dwg.
    EXPECT_FALSE(converter.ConvertDwgFile("/models/x.dwg", target.string(), 202));
    EXPECT_EQ(converter.GetLastConvertError(), "");
}

TEST(FilesDwgConverter, MissingEntryPointOrLibraryCountsAsAbsent) {
    TDwgConverter converter;
    // Both failed loads use one object, so the first must not leave it half loaded for the second.
    EXPECT_FALSE(converter.Load(FAKE_INCOMPLETE_CONVERTER));
    EXPECT_FALSE(converter.Loaded());
    EXPECT_FALSE(converter.Load("libno-such-converter.so"));
    EXPECT_FALSE(converter.Loaded());
}
