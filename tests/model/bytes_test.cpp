/*
 * Fixes the byte layout that MrvByteWriter and MrvByteReader share. Values are written and read
 * back in the same order, and hand-made bytes show how the reader treats odd flags, data that ends
 * early and a text count above the limit.
 */
#include <gtest/gtest.h>

#include "mrvbytes.h"

TEST(MrvBytes, WritesLittleEndianAndReadsItBack) {
    MrvByteWriter w;
    w.Int32(-2);
    w.Int16(0x1234);
    w.Float(1.5);
    w.Double(-0.25);
    w.Flag(true);
    w.Flag(false);
    w.String("Dummy");
    const std::string& b = w.Bytes();
    // The numbers take 4 + 2 + 4 + 8 = 18 bytes, then come one ASCII digit per flag at 18 and 19
    // and the text's two-byte count at 20.
    ASSERT_EQ(b.size(), 4u + 2 + 4 + 8 + 2 + 2 + 5);
    EXPECT_EQ(b.substr(0, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(b.substr(4, 2), std::string("\x34\x12", 2));
    EXPECT_EQ(b.substr(18, 2), "10");
    EXPECT_EQ(b.substr(20, 2), std::string("\x05\x00", 2));

    MrvByteReader r(b);
    EXPECT_EQ(r.Int32(), -2);
    EXPECT_EQ(r.Int16(), 0x1234);
    EXPECT_EQ(r.Float(), 1.5f);
    EXPECT_EQ(r.Double(), -0.25);
    EXPECT_TRUE(r.Flag());
    EXPECT_FALSE(r.Flag());
    EXPECT_EQ(r.String(), "Dummy");
    EXPECT_TRUE(r.AtEnd());
}

TEST(MrvBytes, OnlyAsciiOneIsTrue) {
    const std::string b("1\x01Y0", 4);
    MrvByteReader r(b);
    EXPECT_TRUE(r.Flag());
    EXPECT_FALSE(r.Flag());
    EXPECT_FALSE(r.Flag());
    EXPECT_FALSE(r.Flag());
}

TEST(MrvBytes, ReadingPastTheEndReportsWhereTheDataEnded) {
    const std::string b("\x01\x02\x03", 3);
    MrvByteReader r(b);
    r.Byte();
    try {
        r.Int32();
        FAIL() << "no end of data";
    } catch (const MrvEndOfData& e) {
        // Byte() took offset 0, so Int32() starts at 1 with two of its four bytes there; the
        // exception gives that start, not the length 3.
        EXPECT_EQ(e.Offset(), 1u);
    }
    // A string whose count runs past the end.
    const std::string s("\x10\x00"
                        "abc",
                        5);
    MrvByteReader rs(s);
    EXPECT_THROW(rs.String(), MrvEndOfData);
}

TEST(MrvBytes, TextLengthsAboveTheFormatsLimit) {
    // A count of 0x8000 is refused on reading; the writer cuts texts to 32767 bytes.
    std::string big("\x00\x80", 2);
    // The bytes the count promises are present, so the refusal comes from the count and not from
    // data running out.
    big += std::string(0x8000, 'x');
    MrvByteReader r(big);
    EXPECT_THROW(r.String(), MrvFormatError);

    MrvByteWriter w;
    w.String(std::string(40000, 'y'));
    MrvByteReader back(w.Bytes());
    EXPECT_EQ(back.String().size(), 32767u);
    EXPECT_TRUE(back.AtEnd());
}
