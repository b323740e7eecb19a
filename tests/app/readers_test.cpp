#include "app_fixture.h"

#include "drawkdw.h"

namespace {

// Drawings opened through the real readers: KDW through the KDW reader, DXF by its name.
class ReadersTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        SetDrawingLoader({});
    }
};

TEST_F(ReadersTest, KdwAndDxfFilesOpenThroughTheirReaders) {
    TKDWDrawing written;
    written.Clear();
    TLayerDef* layer = written.AddLayer("STEEL", 3, 0.35, 1);
    written.SetCurrentAttrs(layer, 0, 0.35, 1);
    written.AddLine({0, 0}, {400, 0});
    written.AddLine({0, 0}, {0, 280});
    written.AddText({10, 10}, "B1", 5, 0);
    written.ComputeExtents();
    const std::string kdw = dir.filePath("B1.kdw").toStdString();
    ASSERT_TRUE(written.WriteDrawing(kdw));

    const std::string dxf = dir.filePath("PLAN.DXF").toStdString(); // upper case: still DXF
    {
        QFile file(QString::fromStdString(dxf));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n10\n"
                   "0\nENDSEC\n0\nEOF\n");
    }
    TMainForm& main = Main();
    ASSERT_TRUE(main.OpenDrawing(kdw));
    EXPECT_EQ(main.StatusText(1), "3 objects");
    EXPECT_EQ(main.ActiveDrawingWindow()->windowTitle(), "B1");
    ASSERT_TRUE(main.OpenDrawing(dxf));
    EXPECT_EQ(main.StatusText(1), "1 objects");
    EXPECT_TRUE(dialogs.messages.empty());
    for (TChildForm* child : main.DrawingWindows()) { // each window paints its lines
        const QImage& image = child->ScrollView()->Cache();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 50) << child->FilePath();
    }
}

// A ".dxf" in which the reader finds no DXF section at all is a failure: the message names the
// file, no window stays, and opening it again tries again. A DXF with sections but nothing to
// draw still opens.
TEST_F(ReadersTest, FileWithNoDxfSectionOpensNoWindow) {
    TMainForm& main = Main();
    const std::string good = File("B1.kdw"); // holds "999": read by the KDW reader
    ASSERT_TRUE(main.OpenDrawing(good));
    TChildForm* first = main.ActiveDrawingWindow();
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.dxf", QByteArray()},
        {"noise.DXF", QByteArray::fromHex("9a0f33d1c4007e81ff10a5a5")},
        {"program.dxf", QByteArray("\x7f"
                                   "ELF\x02\x01\x01\0\0\0\0\0",
                                   12)},
        {"words.dxf", QByteArray("0\nLINE\n10\n1\n0\nEOF\n")},
    };
    for (const Case& c : cases) {
        const std::string path = dir.filePath(c.name).toStdString();
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        dialogs.messages.clear();
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_FALSE(main.OpenDrawing(path)) << c.name;
        const std::string message = "Cannot Load DXF File \"" + path + "\"";
        EXPECT_EQ(dialogs.messages, (std::vector<std::string>{message, message}));
        ASSERT_EQ(main.DrawingWindows().size(), 1u) << c.name;
        EXPECT_EQ(main.ActiveDrawingWindow(), first) << c.name;
        EXPECT_TRUE(main.Commands().Action("ViewFit")->isEnabled()) << c.name;
    }

    dialogs.messages.clear();
    const std::string headerOnly = dir.filePath("header.dxf").toStdString();
    QFile file(QString::fromStdString(headerOnly));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n");
    file.close();
    EXPECT_TRUE(main.OpenDrawing(headerOnly));
    EXPECT_EQ(main.DrawingWindows().size(), 2u);
    EXPECT_EQ(main.StatusText(1), "0 objects");
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
