#include "qtcanvas.h"
#include "thinlines.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int W = 40, H = 30;

std::string Describe(const std::vector<TDevPoint>& points, bool asLine) {
    std::ostringstream out;
    out << (asLine ? "line" : "polyline");
    for (const TDevPoint& p : points)
        out << " (" << p.x << ", " << p.y << ")";
    return out.str();
}

// The shape as the canvas hands it to Qt: a cosmetic solid pen, no antialiasing, a clip over the
// whole device.
void DrawWithQt(QImage& image, const std::vector<TDevPoint>& points, bool asLine, QRgb color,
                TPenStyle style) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(QRect(-1, -1, image.width() + 2, image.height() + 2));
    painter.setPen(TQtCanvas::MakeQPen({0, 0, style}));
    QPen pen = painter.pen();
    pen.setColor(QColor::fromRgb(color));
    painter.setPen(pen);
    if (asLine) {
        painter.drawLine(points[0].x, points[0].y, points[1].x, points[1].y);
        return;
    }
    std::vector<QPoint> q;
    for (const TDevPoint& p : points)
        q.emplace_back(p.x, p.y);
    painter.drawPolyline(q.data(), static_cast<int>(q.size()));
}

void DrawOwn(QImage& image, const std::vector<TDevPoint>& points, bool asLine, QRgb color,
             TPenStyle style) {
    TThinLines lines(reinterpret_cast<std::uint32_t*>(image.bits()), image.bytesPerLine() / 4,
                     image.width(), image.height());
    lines.SetStyle(style);
    if (asLine)
        lines.Line(points[0], points[1], color);
    else
        lines.Polyline(points.data(), points.size(), color);
}

// Random shapes of every kind the drawing sends: lines within the image, across it and from far
// off; short and long polylines, ones that wander a pixel at a time as an arc's points do, turn
// straight back, repeat points or end where they began; and arcs and circles as their rounded
// points. Each is drawn alone, solid or in one of the dash patterns, on 40 x 30 images of both
// 32-bit formats by Qt and by the thin line writer, and the two must agree on every pixel.
TEST(ThinLines, DrawWhatQtDraws) {
    std::mt19937 random(20261216);
    auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    auto anywhere = [&]() -> TDevPoint {
        switch (uniform(0, 9)) {
        case 0:
            return {uniform(-1073741823, 1073741823), uniform(-H, 2 * H)};
        case 1:
            return {uniform(-3 * W, 4 * W), uniform(-3 * H, 4 * H)};
        case 2:
            // On the image's edges and the clip's.
            return {uniform(0, 1) ? uniform(-2, 1) : uniform(W - 2, W + 1),
                    uniform(0, 1) ? uniform(-2, 1) : uniform(H - 2, H + 1)};
        default:
            return {uniform(-4, W + 4), uniform(-4, H + 4)};
        }
    };
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied};
    const TPenStyle styles[] = {TPenStyle::Solid, TPenStyle::Dash, TPenStyle::Dot,
                                TPenStyle::DashDot, TPenStyle::DashDotDot};
    int compared = 0, failures = 0;
    for (int i = 0; i < 50000 && failures < 5; ++i) {
        std::vector<TDevPoint> points;
        bool asLine = false;
        const int kind = uniform(0, 5);
        if (kind == 0) {
            asLine = true;
            points = {anywhere(), uniform(0, 15) == 0 ? TDevPoint{} : anywhere()};
            if (uniform(0, 15) == 0)
                points[1] = points[0];
        } else if (kind == 1) {
            const int count = uniform(1, 8);
            for (int k = 0; k < count; ++k)
                points.push_back(anywhere());
        } else if (kind == 2 || kind == 3) {
            // A pixel or a few at a time, sometimes back the same way.
            points.push_back({uniform(-3, W + 3), uniform(-3, H + 3)});
            const int count = uniform(1, 24), reach = kind == 2 ? 1 : 4;
            for (int k = 0; k < count; ++k) {
                TDevPoint p = points.back();
                if (k > 0 && uniform(0, 7) == 0) {
                    p = points[points.size() - 2];
                } else {
                    p.x += uniform(-reach, reach);
                    p.y += uniform(-reach, reach);
                }
                points.push_back(p);
            }
        } else {
            // An arc's rounded points, as the entity makes them.
            const double cx = uniform(-10 * 16, (W + 10) * 16) / 16.0;
            const double cy = uniform(-10 * 16, (H + 10) * 16) / 16.0;
            const double r = uniform(4, 40 * 16) / 16.0;
            const double start = uniform(0, 359);
            const int n = kind == 5 ? 360 : uniform(1, 359);
            for (int k = 0; k <= n; ++k) {
                const double a = (start + k) * std::numbers::pi / 180.0;
                const TDevPoint p{static_cast<int>(std::lround(cx + r * std::cos(a))),
                                  static_cast<int>(std::lround(cy - r * std::sin(a)))};
                if (points.empty() || !(p == points.back()))
                    points.push_back(p);
            }
        }
        if (kind != 0 && uniform(0, 4) == 0)
            points.push_back(points.front()); // ends where it began
        const QImage::Format format = formats[i % 2];
        const QRgb color = qRgb(uniform(0, 255), uniform(0, 255), uniform(0, 255)) | 0xff000000u;
        QImage expected(W, H, format), drawn(W, H, format);
        expected.fill(Qt::white);
        drawn.fill(Qt::white);
        const TPenStyle style = styles[i / 2 % 5];
        DrawWithQt(expected, points, asLine, color, style);
        DrawOwn(drawn, points, asLine, color, style);
        ++compared;
        if (drawn != expected) {
            ++failures;
            ADD_FAILURE() << Describe(points, asLine) << ", style " << static_cast<int>(style);
        }
    }
    EXPECT_EQ(compared, 50000);
}

// Long lines and polylines over an image of a screen's width: a thousand steps and more add up
// the same, in every style.
TEST(ThinLines, LongLinesAddUpAsQtDraws) {
    constexpr int Wide = 1000, High = 600;
    std::mt19937 random(4242);
    auto uniform = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const TPenStyle styles[] = {TPenStyle::Solid, TPenStyle::Dash, TPenStyle::Dot,
                                TPenStyle::DashDot, TPenStyle::DashDotDot};
    QImage expected(Wide, High, QImage::Format_RGB32), drawn(Wide, High, QImage::Format_RGB32);
    for (int i = 0; i < 100; ++i) {
        std::vector<TDevPoint> points;
        const int count = uniform(2, 5);
        for (int k = 0; k < count; ++k)
            points.push_back({uniform(-200, Wide + 200), uniform(-200, High + 200)});
        const bool asLine = i % 2 == 0;
        const TPenStyle style = styles[i % 5];
        expected.fill(Qt::white);
        drawn.fill(Qt::white);
        DrawWithQt(expected, points, asLine, 0xff000000u, style);
        DrawOwn(drawn, points, asLine, 0xff000000u, style);
        EXPECT_TRUE(drawn == expected) << Describe(points, asLine);
    }
}

// The writer touches nothing outside the image: not the row padding, not the rows around it.
TEST(ThinLines, WriteOnlyTheImage) {
    constexpr std::ptrdiff_t Row = W + 6;
    std::vector<std::uint32_t> memory(Row * (H + 2), 0x12345678u);
    std::uint32_t* pixels = memory.data() + Row;
    TThinLines lines(pixels, Row, W, H);
    const std::vector<TDevPoint> star = {
        {-50, -50}, {W + 50, H + 50}, {W + 50, -50}, {-50, H + 50}, {-50, -50}};
    lines.Polyline(star.data(), star.size(), 0xff000000u);
    lines.Line({-1, -1}, {W, H}, 0xff000000u);
    lines.Line({W, 0}, {W, 0}, 0xff000000u);
    int written = 0;
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(memory.size()); ++i) {
        const std::ptrdiff_t row = i / Row - 1, column = i % Row;
        const bool inside = row >= 0 && row < H && column < W;
        if (!inside)
            EXPECT_EQ(memory[i], 0x12345678u) << "row " << row << " column " << column;
        else
            written += memory[i] == 0xff000000u;
    }
    EXPECT_GT(written, 2 * W);
}

} // namespace
