#include "drawing.h"
#include "qtcanvas.h"
#include "textmeasure.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr TColor Black = RGBColor(0, 0, 0);

struct TImageView {
    TImageView(int width, int height) : image(width, height, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
        canvas = std::make_unique<TQtCanvas>(painter);
        view.Canvas = canvas.get();
        view.XScale = 1.0;
        view.YScale = -1.0;
        view.Left = 0;
        view.Top = height;
        view.DeviceWidth = width;
        view.DeviceHeight = height;
        view.DrawMode = 3;
    }
    QImage& Finish() {
        painter.end();
        return image;
    }
    bool Dark(int x, int y) const { return qGray(image.pixel(x, y)) < 128; }

    QImage image;
    QPainter painter;
    std::unique_ptr<TQtCanvas> canvas;
    TViewPort view;
};

} // namespace

TEST(QtCanvas, WideDashedLineKeepsItsGaps) {
    TImageView t(400, 40);
    TDrawing drawing;
    drawing.SetCurrentAttrs(drawing.Layers[0], Black, 8.0, 2);
    drawing.AddLine({10, 20}, {390, 20});
    drawing.Draw(t.view);
    t.Finish();
    int changes = 0;
    bool dark = t.Dark(10, 20);
    for (int x = 11; x < 390; ++x) {
        if (t.Dark(x, 20) != dark) {
            dark = !dark;
            ++changes;
        }
    }
    EXPECT_GE(changes, 10);      // dashes of 32 pixels with 16-pixel gaps
    EXPECT_TRUE(t.Dark(14, 17)); // and the dashes are wide
}

// Polylines lose the points on straight runs between their neighbours; what is drawn must stay
// the same, pixel for pixel, also with a dash pattern running along the outline.
TEST(QtCanvas, PolylineWithoutStraightRunPointsDrawsTheSame) {
    std::vector<TDevPoint> points;
    for (int i = 0; i <= 720; ++i) {
        const double a = i * std::numbers::pi / 360.0;
        TDevPoint p{static_cast<int>(std::lround(100 + 60 * std::cos(a))),
                    static_cast<int>(std::lround(100 + 60 * std::sin(a)))};
        if (points.empty() || p.x != points.back().x || p.y != points.back().y)
            points.push_back(p);
    }
    points.push_back({40, 100});
    points.push_back({40, 90});
    points.push_back({40, 80}); // and a run that turns back on itself
    points.push_back({40, 95});
    for (const TPen& pen : {TPen{Black, 0, TPenStyle::Solid}, TPen{Black, 5, TPenStyle::Dash}}) {
        QImage drawn(200, 200, QImage::Format_RGB32), expected(200, 200, QImage::Format_RGB32);
        drawn.fill(Qt::white);
        expected.fill(Qt::white);
        {
            QPainter painter(&drawn);
            TQtCanvas canvas(painter);
            canvas.SetPen(pen);
            canvas.Polyline(points.data(), points.size());
        }
        {
            QPainter painter(&expected);
            painter.setPen(TQtCanvas::MakeQPen(pen));
            std::vector<QPoint> q;
            for (const TDevPoint& p : points)
                q.emplace_back(p.x, p.y);
            painter.drawPolyline(q.data(), static_cast<int>(q.size()));
        }
        EXPECT_EQ(drawn, expected) << pen.width;
    }
}

TEST(QtCanvas, ThinPensDrawOnePixelRows) {
    for (double width : {0.0, 1.0}) {
        TImageView t(100, 40);
        TLayerDef layer("0", 4, 1, 0.0);
        TLine line({10, 20}, {90, 20}, {&layer, Black, 0, width});
        t.view.UpdateWorldWindow();
        line.Draw(t.view);
        t.Finish();
        EXPECT_TRUE(t.Dark(50, 20)) << width;
        EXPECT_FALSE(t.Dark(50, 19)) << width;
        EXPECT_FALSE(t.Dark(50, 21)) << width;
    }
}

TEST(QtCanvas, InvertingPenTogglesPixels) {
    TImageView t(60, 60);
    TCanvas& c = *t.canvas;
    c.SetPen({Black, 0, TPenStyle::Solid, TPenMode::Not});
    c.MoveTo({5, 30});
    c.LineTo({50, 30});
    t.painter.end();
    EXPECT_TRUE(t.Dark(20, 30));
    t.painter.begin(&t.image);
    TQtCanvas again(t.painter);
    again.SetPen({Black, 0, TPenStyle::Solid, TPenMode::Not});
    again.MoveTo({5, 30});
    again.LineTo({50, 30});
    t.Finish();
    EXPECT_FALSE(t.Dark(20, 30));
}

TEST(QtCanvas, FillDrawsTheSquare) {
    TImageView t(40, 40);
    TLayerDef layer("0", 4, 1, 0.0);
    TFill fill({10, 10}, {30, 10}, {10, 30}, {30, 30}, {&layer, Black, 0, 0});
    t.view.UpdateWorldWindow();
    fill.Draw(t.view);
    t.Finish();
    for (const auto& p :
         {QPoint(15, 15), QPoint(20, 20), QPoint(25, 25), QPoint(15, 25), QPoint(25, 15)})
        EXPECT_TRUE(t.Dark(p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_FALSE(t.Dark(5, 5));
}

TEST(QtCanvas, Windows1252TextIsConverted) {
    auto drawText = [](const std::string& bytes) {
        TImageView t(120, 60);
        TLayerDef layer("0", 4, 1, 0.0);
        TFontSpec font;
        font.face = "DejaVu Sans";
        t.canvas->SetFont(font);
        t.view.TextAspect = 1.0;
        TText text({5, 20}, bytes, 30.0, 0.0, {&layer, Black, 0, 0});
        t.view.UpdateWorldWindow();
        text.Draw(t.view);
        return t.Finish().copy();
    };
    auto drawQt = [](const QString& s) {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QFont f("DejaVu Sans");
        f.setPixelSize(30);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(5, 40, s);
        p.end();
        return image;
    };
    const QImage ours = drawText("\xE9\x80");
    EXPECT_EQ(ours, drawQt(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC")));
    EXPECT_NE(ours, drawQt(QString::fromLatin1("\xE9\x80")));
    // Drawn a second time (laid out already), the text is the same.
    EXPECT_EQ(drawText("\xE9\x80"), ours);
    EXPECT_EQ(drawText("Ag 1/2"), drawQt("Ag 1/2"));
}

TEST(QtCanvas, ScreenMeasureSizesFontQualifiedTexts) {
    InstallQtTextMeasure();
    const int narrow = MeasureScreenText("DejaVu Sans", 20, u"iiii");
    const int wide = MeasureScreenText("DejaVu Sans", 20, u"WWWW");
    SetScreenTextMeasure({});
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
}

int main(int argc, char** argv) {
    // Test discovery runs the program without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
