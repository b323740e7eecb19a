/*
 * Checks how text entities get their boxes, how they draw on a recording canvas and how they are
 * hit-tested. A text fills its box on construction, so the geometry tests read it directly, while
 * the drawing tests pass a view over the canvas and read back the recorded calls. The expected
 * numbers share one model: a plain character is 0.9375 of the height wide, and the box adds
 * margins in proportion to the height. The screen measure outlives a single text, so a test that
 * installs one must also remove it.
 */
#include "drawing.h"
#include "messagecollector.h"
#include "testview.h"
#include "textmeasure.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr TColor Red = RGBColor(255, 0, 0);

// Installs a screen measure for one scope. The destructor clears it even when an ASSERT leaves the
// test early, which matters because the measure may hold references to the test's locals. It
// leaves an empty measure rather than the previous one, so guards must not be nested.
struct TMeasureGuard {
    explicit TMeasureGuard(TScreenTextMeasure measure) { SetScreenTextMeasure(std::move(measure)); }
    ~TMeasureGuard() { SetScreenTextMeasure({}); }
};

} // namespace

TEST(TextGeometry, TenCharacterBox) {
    TLayerDef layer("0", 4, 1, 0.0);
    TText text({0, 0}, "0123456789", 5.0, 0.0, {&layer, Red});
    // At height 5 the box reaches 0.5 past either end, 2.5 below the insertion point and 7.5 above
    // it. The width is 10 x 0.9375 x 5 = 46.875, so xmax is 47.375.
    EXPECT_DOUBLE_EQ(text.Box.xmin, -0.5);
    EXPECT_DOUBLE_EQ(text.Box.ymin, -2.5);
    EXPECT_DOUBLE_EQ(text.Box.xmax, 47.375);
    EXPECT_DOUBLE_EQ(text.Box.ymax, 7.5);
}

TEST(TextGeometry, RotatedBoxCoversTheWholeTextBox) {
    TLayerDef layer("0", 4, 1, 0.0);
    TText up({0, 0}, "0123456789", 5.0, 90.0, {&layer, Red});
    // A quarter turn sends (x, y) to (-y, x): the span -2.5 to 7.5 across the text becomes x from
    // -7.5 to 2.5, and the span along it becomes y.
    EXPECT_NEAR(up.Box.xmin, -7.5, 1e-9);
    EXPECT_NEAR(up.Box.xmax, 2.5, 1e-9);
    EXPECT_NEAR(up.Box.ymin, -0.5, 1e-9);
    EXPECT_NEAR(up.Box.ymax, 47.375, 1e-9);
    TText slanted({0, 0}, "0123456789", 5.0, 45.0, {&layer, Red});
    // The far corner (47.375, 7.5) rotated by 45 degrees lies inside the box.
    const double c = std::sqrt(0.5);
    // At 45 degrees the new x is (x - y) * c, so the corner (47.375, -2.5) gives the largest x and
    // (-0.5, 7.5) the smallest.
    EXPECT_GE(slanted.Box.xmax, 47.375 * c + 2.5 * c - 1e-9);
    EXPECT_LE(slanted.Box.xmin, -0.5 * c - 7.5 * c + 1e-9);
}

TEST(TextGeometry, FontQualifiedTextIsMeasuredOnTheScreen) {
    TLayerDef layer("0", 4, 1, 0.0);
    std::string measuredFace;
    int measuredHeight = 0;
    // The guard comes after the variables its lambda writes to, so it is destroyed before them,
    // and ahead of the text, whose constructor needs the measure for its box.
    TMeasureGuard guard([&](const std::string& face, int height, std::u16string_view text) {
        measuredFace = face;
        measuredHeight = height;
        return static_cast<int>(text.size()) * 7;
    });
    TText text({0, 0}, " Lucida Sans Typewriter | HELLO ", 4.6, 0.0, {&layer, Red, 0, 0, 0, -120});
    std::string face, shown;
    ASSERT_TRUE(text.SplitFont(face, shown));
    EXPECT_EQ(face, "Lucida Sans Typewriter");
    EXPECT_EQ(shown, "HELLO");
    EXPECT_EQ(measuredFace, "Lucida Sans Typewriter");
    // The height 4.6 is rounded to 5 for measuring, but the margin in the next check still comes
    // from 4.6: 5 characters x 7 = 35, plus 0.46.
    EXPECT_EQ(measuredHeight, 5);
    EXPECT_DOUBLE_EQ(text.Box.xmax, 35 + 0.46);

    // Without the tag, or with the bar first, it is a plain text.
    TText plain({0, 0}, "A|B", 1.0, 0.0, {&layer, Red, 0, 0, 0, 0});
    TText barFirst({0, 0}, "|AB", 1.0, 0.0, {&layer, Red, 0, 0, 0, -120});
    EXPECT_FALSE(plain.SplitFont(face, shown));
    EXPECT_FALSE(barFirst.SplitFont(face, shown));
    // The bar counts as an ordinary character here, which makes three at height 1.
    EXPECT_DOUBLE_EQ(barFirst.TextWidth(), 3 * 0.9375);
}

TEST(TextDraw, HeightEscapementAndFontReuse) {
    TDrawing drawing;
    drawing.SetFontName("Courier");
    drawing.AddText({10, 10}, "AB", 2.0, 0.0);
    // Same height and angle as the text before it, so no new font is made for it.
    drawing.AddText({10, 20}, "CD", 2.0, 0.0);
    drawing.AddText({10, 30}, "EF", 2.0, 30.0);
    TTestView t(10.0, 1000, 1000, 3);
    t.view.TextAspect = 1.5;
    drawing.Draw(t.view);
    const auto texts = t.Calls("TextOut");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].font.height, -30); // 2 x 10 x 1.5
    EXPECT_EQ(texts[0].font.face, "Courier");
    EXPECT_EQ(texts[0].font.color, drawing.Current.Color);
    EXPECT_EQ(texts[0].points[0], (TDevPoint{100, 900}));
    // Escapement is in tenths of a degree.
    EXPECT_EQ(texts[2].font.escapement, 300);
    // The pass's own font, one for the first text and one for the rotated one.
    EXPECT_EQ(t.canvas.fontsMade, 3);
    // The current position advances by the text's width.
    EXPECT_EQ(t.canvas.PenPos(), (TDevPoint{100 + 2 * 18, 700}));

    // A new pass forgets the remembered size.
    t.canvas.fontsMade = 0;
    drawing.Draw(t.view);
    EXPECT_EQ(t.canvas.fontsMade, 3);
}

TEST(TextDraw, TinyTextDrawsALineOnlyWhenHorizontal) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(0.1, 1000, 1000, 3);
    t.view.TextAspect = 1.0;
    TText flat({100, 100}, "0123456789", 5.0, 0.0, {&layer, Red}); // h = 0.5
    TText slanted({100, 100}, "0123456789", 5.0, 30.0, {&layer, Red});
    flat.Draw(t.view);
    slanted.Draw(t.view);
    EXPECT_TRUE(t.Calls("TextOut").empty());
    const auto lines = t.Calls("LineTo");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].pen.color, Red);
    // 47.875 units of box width at 0.1 pixel per unit.
    EXPECT_EQ(lines[0].points[1].x - lines[0].points[0].x, 5);
}

TEST(TextDraw, FontFailureIsReportedAndDrawingGoesOn) {
    // Must exist before the drawing, so that the report reaches it.
    TMessageCollector messages;
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(10.0);
    t.canvas.failFonts = true;
    TText text({10, 10}, "AB", 2.0, 0.0, {&layer, Red});
    text.Draw(t.view);
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"Error: Failed to create font"}));
    EXPECT_EQ(t.Calls("TextOut").size(), 1u);
}

TEST(TextDraw, FontQualifiedTextSwitchesFaceAndBack) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(10.0);
    TFontSpec base;
    base.face = "Courier";
    // Gives the canvas a known face, so the check after the drawing can tell that it was put back.
    t.canvas.SetFont(base);
    TText text({10, 10}, "Lucida Sans Typewriter|HI", 2.0, 0.0, {&layer, Red, 0, 0, 0, -120});
    text.Draw(t.view);
    const auto texts = t.Calls("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "HI");
    EXPECT_EQ(texts[0].font.face, "Lucida Sans Typewriter");
    EXPECT_EQ(texts[0].font.height, -20); // no aspect factor
    EXPECT_EQ(t.canvas.Font().face, "Courier");
    // The remembered height stays untouched, so the borrowed font does not pass for the size of an
    // ordinary text.
    EXPECT_EQ(t.view.LastTextHeight, 0);
}

TEST(TextDraw, Windows1252BytesAreConverted) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(10.0);
    // Bytes 80 and 96 are the euro sign and the en dash in Windows-1252 but control codes in
    // Latin-1, so a plain Latin-1 conversion would fail here. The space after \x96 also ends the
    // escape, which would otherwise swallow the 5.
    TText text({10, 10}, "\xE9\x80\x96 5\xB0", 2.0, 0.0, {&layer, Red});
    text.Draw(t.view);
    EXPECT_EQ(t.Calls("TextOut")[0].text, "\xC3\xA9\xE2\x82\xAC\xE2\x80\x93 5\xC2\xB0");
}

TEST(TextHit, BoxFirstThenRotatedPolygon) {
    TLayerDef layer("0", 4, 1, 0.0);
    TTestView t(1.0, 200, 200);
    t.view.TextAspect = 1.0;
    // Device y is 200 minus world y, so the box, 95 to 115 in world y, covers device y 85 to 105,
    // and x runs from 49 to 144.75.
    TText flat({50, 100}, "ABCDEFGHIJ", 10.0, 0.0, {&layer, Red});
    EXPECT_TRUE(flat.HitRect(t.view, {100, 85, 101, 86})); // inside the box
    EXPECT_FALSE(flat.HitRect(t.view, {0, 0, 40, 40}));    // outside it
    TText slanted({50, 50}, "ABCDEFGHIJ", 10.0, 45.0, {&layer, Red});
    // In the middle of the text body, and in a corner of the box away from the text.
    EXPECT_TRUE(slanted.HitRect(t.view, {81, 110, 83, 112}));
    // The middle of this rectangle is near world (115.5, 59.5), within the upright box but about
    // 40 units to the side of the slanted base line, so it takes the polygon test to refuse it.
    EXPECT_FALSE(slanted.HitRect(t.view, {115, 140, 116, 141}));
}
