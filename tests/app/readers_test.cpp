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

} // namespace
