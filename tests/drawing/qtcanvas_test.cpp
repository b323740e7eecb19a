#include "drawing.h"
#include "qtcanvas.h"
#include "textmeasure.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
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

// The same shapes drawn through the canvas and straight onto a painter: thin solid, dashed and
// dotted lines, a wide pen and an inverting one, along the last row and column, through the
// corners and out of the image and back, fills and text over the edges; on a plain image, through
// a painter that is moved and scaled, and on an image of twice the pixel density. The canvas draws
// through its own means (a clip over the whole device among them): what shows must be the same
// to the last pixel.
TEST(QtCanvas, DrawsWhatAPainterDraws) {
    struct TSurface {
        const char* name;
        double ratio;
        QTransform transform;
    };
    const TSurface surfaces[] = {
        {"plain", 1.0, QTransform()},
        // The image's last column and row stay the shapes' last column and row.
        {"moved and scaled", 1.0, QTransform::fromTranslate(8.9, 8.85).scale(0.9, 0.85)},
        {"double density", 2.0, QTransform()},
    };
    const TPen pens[] = {
        {Black, 0, TPenStyle::Solid},
        {RGBColor(200, 0, 0), 1, TPenStyle::Dash},
        {RGBColor(0, 120, 0), 0, TPenStyle::Dot},
        {RGBColor(0, 0, 200), 0, TPenStyle::DashDotDot},
        {Black, 3, TPenStyle::Solid},
        {Black, 0, TPenStyle::Solid, TPenMode::Not},
    };
    constexpr int W = 90, H = 60;
    // Corners last: the edge pixels are where a clip one pixel short would show.
    const std::vector<TDevPoint> zigzag = {{-15, 20}, {10, -5}, {30, 59}, {50, 0},
                                           {89, 40},  {70, 75}, {89, 59}};
    const TDevPoint fill[4] = {{60, 35}, {100, 45}, {85, 70}, {55, 62}};
    auto lines = [](auto line) {
        line(0, 0, W - 1, 0);
        line(W - 1, 0, W - 1, H - 1);
        line(0, H - 1, W - 1, H - 1);
        line(-30, -10, W + 20, H + 15);
        line(W + 5, 10, 20, H + 5);
        line(W / 2, H / 2, W + 40, H / 2 + 10);
        // From one end of the device range to the other, as the view's mapping clamps them.
        line(-1073741823, 20, 1073741823, 24);
        line(40, 1073741823, 41, -1073741823);
        line(3, 30, 3, 30);
    };
    for (const TSurface& surface : surfaces) {
        for (const TPen& pen : pens) {
            auto image = [&surface] {
                QImage i(static_cast<int>(W * surface.ratio), static_cast<int>(H * surface.ratio),
                         QImage::Format_RGB32);
                i.setDevicePixelRatio(surface.ratio);
                i.fill(Qt::white);
                return i;
            };
            QImage drawn = image(), expected = image();
            TFontSpec font;
            font.face = "DejaVu Sans";
            font.height = -14;
            font.color = pen.color;
            {
                QPainter painter(&drawn);
                painter.setTransform(surface.transform);
                TQtCanvas canvas(painter);
                canvas.SetPen(pen);
                lines([&canvas](int x1, int y1, int x2, int y2) {
                    canvas.MoveTo({x1, y1});
                    canvas.LineTo({x2, y2});
                });
                canvas.Polyline(zigzag.data(), zigzag.size());
                canvas.SetBrush({RGBColor(90, 90, 90), TBrushStyle::Solid});
                canvas.Polygon(fill, 4);
                canvas.Ellipse({-10, 40, 25, 70});
                canvas.SetFont(font);
                canvas.TextOut({W - 30, H + 4}, u"Ag");
                canvas.SetPen(pen);
                canvas.MoveTo({0, 1});
                canvas.LineTo({W - 1, 1});
            }
            {
                QPainter painter(&expected);
                painter.setTransform(surface.transform);
                if (pen.mode == TPenMode::Not)
                    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
                painter.setPen(TQtCanvas::MakeQPen(pen));
                lines([&painter](int x1, int y1, int x2, int y2) {
                    painter.drawLine(x1, y1, x2, y2);
                });
                std::vector<QPoint> q;
                for (const TDevPoint& p : zigzag)
                    q.emplace_back(p.x, p.y);
                painter.drawPolyline(q.data(), static_cast<int>(q.size()));
                painter.setBrush(QColor(90, 90, 90));
                const QPoint corners[4] = {{60, 35}, {100, 45}, {85, 70}, {55, 62}};
                painter.drawPolygon(corners, 4, Qt::OddEvenFill);
                painter.drawEllipse(QRect(QPoint(-10, 40), QPoint(24, 69)));
                painter.setPen(TQtCanvas::MakeQPen({pen.color, 0, TPenStyle::Solid, pen.mode}));
                painter.setFont(TQtCanvas::MakeQFont(font));
                painter.drawText(W - 30, H + 4, "Ag");
                painter.setPen(TQtCanvas::MakeQPen(pen));
                painter.drawLine(0, 1, W - 1, 1);
            }
            EXPECT_EQ(drawn, expected)
                << surface.name << ", pen " << pen.width << " " << static_cast<int>(pen.style)
                << " " << static_cast<int>(pen.mode);
        }
    }
}

// Texts are drawn straight away the first time they come and laid out for keeping the second
// time; the third time the kept layout is drawn. Each way must give a painter's own pixels, for
// texts across three fonts taken in turn, upright and turned by right angles. A text turned by
// another angle is laid out the first time too: the painter's own text differs from a laid-out
// one there, and a text must look the same every time.
TEST(QtCanvas, TextsDrawTheSameFirstSecondAndThirdTime) {
    struct TCase {
        const char* face;
        int height;
        bool fixedPitch;
        int escapement;
        TDevPoint at;
        const char16_t* text;
    };
    const TCase cases[] = {
        {"DejaVu Sans", -14, false, 0, {5, 20}, u"Kept Ag 1"},
        {"DejaVu Sans Mono", -9, true, 0, {60, 14}, u"B1207 pq"},
        {"DejaVu Sans", -20, false, 900, {30, 110}, u"Turned Qy"},
        {"DejaVu Sans", -14, false, 450, {90, 100}, u"Half turned"},
        {"DejaVu Sans Mono", -9, true, 2700, {150, 20}, u"Down 7%"},
        {"DejaVu Sans", -20, false, 0, {100, 60}, u"Last g"},
        {"DejaVu Sans Mono", -14, true, 1800, {170, 125}, u"Upside"},
    };
    auto font = [](const TCase& c) {
        TFontSpec f;
        f.face = c.face;
        f.height = c.height;
        f.fixedPitch = c.fixedPitch;
        f.escapement = c.escapement;
        f.color = RGBColor(0, 0, 160);
        return f;
    };
    QImage expected(180, 130, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painter.setPen(QColor(0, 0, 160));
        for (const TCase& c : cases) {
            painter.setFont(TQtCanvas::MakeQFont(font(c)));
            painter.save();
            painter.translate(c.at.x, c.at.y);
            painter.rotate(-c.escapement / 10.0);
            if (c.escapement % 900 == 0) {
                painter.drawText(QPointF(0, 0), QString::fromUtf16(c.text));
            } else {
                QStaticText laid(QString::fromUtf16(c.text));
                laid.setTextFormat(Qt::PlainText);
                laid.prepare(QTransform(), painter.font());
                painter.drawStaticText(QPointF(0, -QFontMetricsF(painter.font()).ascent()), laid);
            }
            painter.restore();
        }
    }
    int dark = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            dark += qGray(expected.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
    for (int time = 1; time <= 3; ++time) {
        QImage drawn(expected.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            TQtCanvas canvas(painter);
            for (const TCase& c : cases) {
                canvas.SetFont(font(c));
                canvas.TextOut(c.at, c.text);
            }
        }
        EXPECT_EQ(drawn, expected) << "time " << time;
    }
}

// Four corners going around a rectangle with its sides along the axes, from each corner and
// either way round, small and empty ones, inside the image and across each of its edges, with a
// thin solid outline and a dashed one: filled as the canvas fills them and as a polygon on a plain
// painter, they must be the same to the pixel.
TEST(QtCanvas, FillsRectanglesAsPolygons) {
    const int offsets[] = {-3, -1, 0, 1, 9, 16, 20};
    const int sizes[] = {0, 1, 2, 5};
    const TPen pens[] = {{RGBColor(200, 0, 0), 0, TPenStyle::Solid},
                         {RGBColor(200, 0, 0), 0, TPenStyle::Dash}};
    const TBrush brush{RGBColor(0, 0, 200), TBrushStyle::Solid};
    std::vector<std::string> differing;
    for (const TPen& pen : pens)
        for (int x : offsets)
            for (int y : offsets)
                for (int w : sizes)
                    for (int h : sizes)
                        for (int start = 0; start < 4; ++start)
                            for (int turn : {1, 3}) {
                                const TDevPoint corners[4] = {
                                    {x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
                                TDevPoint polygon[4];
                                QPoint q[4];
                                for (int i = 0; i < 4; ++i) {
                                    polygon[i] = corners[(start + turn * i) % 4];
                                    q[i] = QPoint(polygon[i].x, polygon[i].y);
                                }
                                QImage drawn(22, 18, QImage::Format_RGB32);
                                drawn.fill(Qt::white);
                                QImage expected = drawn;
                                {
                                    QPainter painter(&drawn);
                                    TQtCanvas canvas(painter);
                                    canvas.SetPen(pen);
                                    canvas.SetBrush(brush);
                                    canvas.Polygon(polygon, 4);
                                }
                                {
                                    QPainter painter(&expected);
                                    painter.setPen(TQtCanvas::MakeQPen(pen));
                                    painter.setBrush(TQtCanvas::MakeQColor(brush.color));
                                    painter.drawPolygon(q, 4, Qt::OddEvenFill);
                                }
                                if (drawn != expected)
                                    differing.push_back(
                                        std::to_string(x) + "," + std::to_string(y) + " " +
                                        std::to_string(w) + "x" + std::to_string(h) + " from " +
                                        std::to_string(start) + " turn " + std::to_string(turn) +
                                        " style " + std::to_string(static_cast<int>(pen.style)));
                            }
    EXPECT_TRUE(differing.empty()) << differing.size() << " differ, first " << differing.front();
}

// A painter handed to the canvas comes back without the canvas's clip, and a clip of its own is
// kept: the canvas draws within it.
TEST(QtCanvas, LeavesThePaintersClipAsItWas) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    { TQtCanvas canvas(painter); }
    EXPECT_FALSE(painter.hasClipping());
    painter.setClipRect(QRect(0, 0, 20, 20));
    {
        TQtCanvas canvas(painter);
        canvas.SetPen({Black, 0, TPenStyle::Solid});
        canvas.MoveTo({0, 10});
        canvas.LineTo({39, 10});
    }
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 20, 20));
    painter.end();
    EXPECT_EQ(qGray(image.pixel(10, 10)), 0);
    EXPECT_EQ(qGray(image.pixel(30, 10)), 255);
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
