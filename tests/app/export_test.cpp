/*
 * Runs the export command inside the test process through RunCli and checks its exit code, its
 * error text and the file it writes. The fixture first writes a small DXF of two crossing lines to
 * a temporary folder, which the tests then export. The PNG is checked by sampling pixels on and
 * off the lines, at points worked out from the fitted scale.
 */
#include "cli.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Two lines crossing the box (0, 0)-(100, 50).
const char* CrossDxf = "0\nSECTION\n2\nENTITIES\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n50\n11\n100\n21\n0\n"
                       "0\nENDSEC\n0\nEOF\n";

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = dir.filePath("cross.dxf").toStdString();
        QFile file(QString::fromStdString(in));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CrossDxf);
    }
    // Both streams are emptied first, so that after a call err holds the text of that run alone.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        args.insert(args.begin(), "export");
        return RunCli(args, out, err);
    }
    QTemporaryDir dir;
    std::string in;
    std::ostringstream out, err;
};

// The point must lie at least one pixel inside the image, because its neighbours are read too: x =
// 398 reaches column 399, the last of 400.
bool Dark(const QImage& image, int x, int y) {
    // Anything drawn near the point (lines are one pixel wide; rounding may shift them by one).
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(x + dx, y + dy)) < 128)
                return true;
    return false;
}

TEST_F(ExportTest, PngShowsTheLinesWhereTheFittedViewportPutsThem) {
    const std::string png = dir.filePath("cross.png").toStdString();
    ASSERT_EQ(Run({in, png, "--size", "400x300"}), 0) << err.str();
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(400, 300));
    // Scale min(300 / 50, 400 / 100) x 0.98 = 3.92; the box is centred: its left edge is at
    // 200 - 196 = 4 and its top edge at 150 - 98 = 52, so (0, 0) maps to (4, 248) and
    // (100, 50) to (396, 52).
    for (auto [x, y] : {std::pair{4, 248}, {396, 52}, {4, 52}, {396, 248}, {200, 150}, {102, 200}})
        EXPECT_TRUE(Dark(image, x, y)) << x << "," << y;
    // The first two points lie above and below the box and the next two just outside its sides.
    // The last lies between the lines, which cross x = 100 at y = 100 and y = 200.
    for (auto [x, y] : {std::pair{200, 30}, {200, 270}, {2, 150}, {398, 150}, {100, 150}})
        EXPECT_FALSE(Dark(image, x, y)) << x << "," << y;
}

TEST_F(ExportTest, SvgAndPdfAreWritten) {
    const std::string svg = dir.filePath("cross.svg").toStdString();
    const std::string pdf = dir.filePath("cross.PDF").toStdString();
    ASSERT_EQ(Run({in, svg}), 0) << err.str();
    ASSERT_EQ(Run({in, pdf, "--mode", "3"}), 0) << err.str();
    QFile svgFile(QString::fromStdString(svg));
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svgFile.readAll().contains("<svg"));
    QFile pdfFile(QString::fromStdString(pdf));
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(5).startsWith("%PDF-"));
}

TEST_F(ExportTest, UsageAndReadErrors) {
    const std::string png = dir.filePath("x.png").toStdString();
    // Arguments that cannot be used give 2, even though the input file exists; an input that
    // cannot be read gives 1.
    EXPECT_EQ(Run({in}), 2);
    EXPECT_EQ(Run({in, dir.filePath("x.bmp").toStdString()}), 2);
    EXPECT_EQ(Run({in, png, "--mode", "1"}), 2);
    EXPECT_EQ(Run({in, png, "--size", "big"}), 2);
    EXPECT_EQ(Run({dir.filePath("none.dxf").toStdString(), png}), 1);
    EXPECT_NE(err.str().find("no such file"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(png))); // nothing left behind
}

} // namespace
