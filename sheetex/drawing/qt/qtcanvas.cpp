#include "qtcanvas.h"

#include "polylinepoints.h"
#include "textmeasure.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QRect ToQRect(const TDevRect& rect) {
    const TDevRect r = NormaliseRect(rect);
    // Device rectangles exclude their right and bottom edges.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Laid-out texts by font, then by text. Every repaint draws the same texts again; laying a text
// out costs several times more than drawing it. Emptied when full. The texts of the font drawn
// last are kept at hand: a pass draws many texts in one font, and looking each up under the
// font's long key would cost more than the text's own lookup.
struct TLaidOutTexts {
    std::unordered_map<QString, QHash<QString, QStaticText>> byFont;
    qsizetype count = 0;
    QString lastFont;
    QHash<QString, QStaticText>* lastTexts = nullptr;
};

TLaidOutTexts& LaidOutTexts() {
    static TLaidOutTexts cache;
    return cache;
}

// The laid-out texts hold font data that must go before the application's fonts do.
void ForgetLaidOutTexts() {
    TLaidOutTexts& cache = LaidOutTexts();
    cache.byFont.clear();
    cache.count = 0;
    cache.lastFont.clear();
    cache.lastTexts = nullptr;
}

// Whether the text of that hash (text and font) was asked for before, among the last 65,536
// or so: four places for each of 16,384 hashes, the one to replace chosen by the hash's own bits.
bool SeenBefore(std::size_t hash) {
    static std::vector<std::size_t> seen(16384 * 4, 0);
    if (hash == 0)
        hash = 1; // 0 marks an empty place
    std::size_t* places = seen.data() + (hash & 16383) * 4;
    for (int i = 0; i < 4; ++i)
        if (places[i] == hash)
            return true;
    places[(hash >> 14) & 3] = hash;
    return false;
}

// The laid-out text, or null for a text drawn for the first time where the painter draws it alike
// without one (firstAlike): a drawing full of different texts (marks, numbers) would lay each out
// again on every pass, only to drop it from the full cache before the next one. Such a text is
// laid out for keeping when it comes a second time.
const QStaticText* LaidOutText(const QString& fontKey, std::size_t fontHash, const QString& text,
                               const QFont& font, bool firstAlike) {
    TLaidOutTexts& cache = LaidOutTexts();
    static const bool forgetAtExit = [] {
        qAddPostRoutine(ForgetLaidOutTexts);
        return true;
    }();
    (void)forgetAtExit;
    auto textsOfFont = [&cache, &fontKey] {
        if (!cache.lastTexts || cache.lastFont != fontKey) {
            cache.lastTexts = &cache.byFont[fontKey];
            cache.lastFont = fontKey;
        }
        return cache.lastTexts;
    };
    QHash<QString, QStaticText>* texts = textsOfFont();
    auto it = texts->find(text);
    if (it == texts->end()) {
        if (firstAlike && !SeenBefore(qHash(text, fontHash)))
            return nullptr;
        if (cache.count >= 8192) {
            ForgetLaidOutTexts();
            texts = textsOfFont();
        }
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::ModerateCaching);
        laid.prepare(QTransform(), font);
        it = texts->insert(text, laid);
        ++cache.count;
    }
    return &*it;
}

void AskForPixel(const TQtImageRows& rows, int x, int y) {
    if (static_cast<unsigned>(x) < static_cast<unsigned>(rows.width) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(rows.height)) {
        const unsigned char* pixel = rows.pixels + y * rows.rowBytes + std::ptrdiff_t{x} * 4;
#if defined(__GNUC__)
        __builtin_prefetch(pixel, 1);
        // GCC takes a function that only prefetches for one without effect and drops the calls
        // to it; this empty statement, which it must keep, keeps them.
        asm volatile("" : : "r"(pixel));
#else
        (void)pixel;
#endif
    }
}

// Qt reads every pixel under a thin line or a glyph before it writes it. A zoomed-in pass draws
// shapes all over an image far larger than the caches, so each of those reads waits for memory,
// one after another: about a quarter of the pass. The thin lines the canvas writes itself read
// nothing, but their writes back up behind the cache lines they wait for. Asked for together
// before the drawing starts, the cache lines arrive side by side while the shape is set up. For a
// line, the end and one address in each row it crosses and every 16 pixels along it, at most 64
// (the start is its caller's to ask for). Where the image is not known this asks for nothing.
void AskForLine(const TQtImageRows& rows, TDevPoint a, TDevPoint b) {
    AskForPixel(rows, b.x, b.y);
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    const std::int64_t steps =
        std::min<std::int64_t>(std::max(std::abs(dx) / 16, std::abs(dy)), 64);
    if (steps <= 1)
        return;
    const double stepX = static_cast<double>(dx) / steps;
    const double stepY = static_cast<double>(dy) / steps;
    double x = a.x, y = a.y;
    for (std::int64_t k = 1; k < steps; ++k) {
        x += stepX;
        y += stepY;
        AskForPixel(rows, static_cast<int>(x), static_cast<int>(y));
    }
}

void AskForOutline(const TQtImageRows& rows, const TDevPoint* points, std::size_t count,
                   bool closed) {
    if (!rows.pixels || count == 0)
        return;
    AskForPixel(rows, points[0].x, points[0].y);
    const std::size_t edges = std::min<std::size_t>(count - 1, 256);
    // An arc's outline on screen goes a pixel at a time: an edge that lies within the 16 pixels
    // of the row asked for last asks for nothing more.
    TDevPoint asked = points[0];
    auto inAsked = [&asked](TDevPoint p) { return p.y == asked.y && p.x >> 4 == asked.x >> 4; };
    for (std::size_t i = 0; i < edges; ++i) {
        const TDevPoint a = points[i], b = points[i + 1];
        if (inAsked(a) && inAsked(b))
            continue;
        AskForLine(rows, a, b);
        asked = b;
    }
    if (closed)
        AskForLine(rows, points[count - 1], points[0]);
}

// A glyph run's box: each row, every 16 pixels across; at most 64 rows and 8 addresses a row.
void AskForBox(const TQtImageRows& rows, const QRect& box) {
    if (!rows.pixels)
        return;
    const QRect shown = box & QRect(0, 0, rows.width, rows.height);
    if (shown.isEmpty())
        return;
    const int bottom = std::min(shown.bottom(), shown.top() + 63);
    const int right = std::min(shown.right(), shown.left() + 16 * 7);
    for (int y = shown.top(); y <= bottom; ++y)
        for (int x = shown.left(); x <= right + 15; x += 16)
            AskForPixel(rows, std::min(x, shown.right()), y);
}

std::vector<QPoint>& PointBuffer(std::size_t count) {
    static std::vector<QPoint> buffer;
    if (buffer.size() < count)
        buffer.resize(count);
    return buffer;
}

} // namespace

TQtCanvas::TQtCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBackgroundMode(Qt::TransparentMode);
    // Qt's raster engine writes thin opaque lines straight into the image only while a clip
    // rectangle is set; without one it collects the pixels as spans and hands each short run to
    // its span filler, which costs more than the pixels (a quarter of a zoomed-in pass). A clip
    // over the whole device changes nothing drawn. Taken off again when the canvas goes, so the
    // painter is left as it came.
    const QTransform toDevice = painter_.deviceTransform();
    if (painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Raster &&
        !painter_.hasClipping() && toDevice.type() <= QTransform::TxScale &&
        toDevice.isInvertible()) {
        const QPaintDevice& device = *painter_.device();
        const double ratio = std::max(1.0, device.devicePixelRatio());
        const QRectF whole(-1.0, -1.0, device.width() * ratio + 2.0, device.height() * ratio + 2.0);
        painter_.setClipRect(toDevice.inverted().mapRect(whole).toAlignedRect());
        clipSet_ = true;
        if (toDevice.type() == QTransform::TxNone && device.devicePixelRatio() == 1.0) {
            rasterSize_ = QSize(device.width(), device.height());
            if (device.devType() == QInternal::Image) {
                const auto& image = static_cast<const QImage&>(device);
                if (image.depth() == 32)
                    rows_ = {image.constBits(), image.bytesPerLine(), image.width(),
                             image.height()};
                // Thin lines are written into the image's pixels here, as Qt would write them
                // (Qt sets its line drawer up again for each call, at several times the cost of
                // a drawing's short line). The painter has the pixels to itself while it paints
                // on the image, so they are not shared.
                const bool blended = image.format() == QImage::Format_RGB32 ||
                                     image.format() == QImage::Format_ARGB32_Premultiplied;
                if (blended && painter_.opacity() == 1.0 &&
                    painter_.compositionMode() == QPainter::CompositionMode_SourceOver)
                    thinLines_.emplace(
                        reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image.constBits())),
                        image.bytesPerLine() / 4, image.width(), image.height());
            }
        }
    }
}

TQtCanvas::~TQtCanvas() {
    if (clipSet_ && painter_.isActive())
        painter_.setClipping(false);
}

QColor TQtCanvas::MakeQColor(TColor color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QPen TQtCanvas::MakeQPen(const TPen& pen) {
    QPen q(MakeQColor(pen.color));
    const bool wide = pen.width > 1;
    q.setWidth(wide ? pen.width : 0);
    switch (pen.style) {
    case TPenStyle::Solid:
        q.setStyle(Qt::SolidLine);
        break;
    case TPenStyle::Dash:
        q.setStyle(Qt::DashLine);
        break;
    case TPenStyle::Dot:
        q.setStyle(Qt::DotLine);
        break;
    case TPenStyle::DashDot:
        q.setStyle(Qt::DashDotLine);
        break;
    case TPenStyle::DashDotDot:
        q.setStyle(Qt::DashDotDotLine);
        break;
    case TPenStyle::Clear:
        q.setStyle(Qt::NoPen);
        break;
    }
    // Square or round ends would close the gaps of a wide dashed line.
    const bool dashed = pen.style != TPenStyle::Solid && pen.style != TPenStyle::Clear;
    q.setCapStyle(wide && !dashed ? Qt::RoundCap : Qt::FlatCap);
    q.setJoinStyle(Qt::RoundJoin);
    return q;
}

QFont TQtCanvas::MakeQFont(const TFontSpec& font) {
    QFont q(QString::fromUtf8(font.face.c_str()));
    if (font.fixedPitch) {
        q.setFixedPitch(true);
        q.setStyleHint(QFont::TypeWriter);
    }
    q.setPixelSize(std::max(1, std::abs(font.height)));
    return q;
}

void TQtCanvas::SetPen(const TPen& pen) {
    if (pen == pen_)
        return;
    if (thinLines_ && pen.style != pen_.style)
        thinLines_->SetStyle(pen.style);
    pen_ = pen;
    penDirty_ = true;
}

void TQtCanvas::SetBrush(const TBrush& brush) {
    if (brush == brush_)
        return;
    brush_ = brush;
    brushDirty_ = true;
}

bool TQtCanvas::SetFont(const TFontSpec& font) {
    if (std::abs(font.height) > 16384)
        return false;
    if (font.face != font_.face || font.height != font_.height ||
        font.fixedPitch != font_.fixedPitch)
        fontDirty_ = true;
    font_ = font;
    return true;
}

namespace {

// Pens that draw alike compare equal: widths 0 and 1 both give the thinnest line.
TPen DrawnPen(TPen pen) {
    if (pen.width == 1)
        pen.width = 0;
    return pen;
}

} // namespace

void TQtCanvas::ApplyPen() {
    if (pen_.mode != appliedMode_) {
        painter_.setCompositionMode(pen_.mode == TPenMode::Not
                                        ? QPainter::RasterOp_NotDestination
                                        : QPainter::CompositionMode_SourceOver);
        appliedMode_ = pen_.mode;
    }
    if (penDirty_) {
        // Entities put the loop's pen back after drawing; the next one often sets the same pen
        // again, which the painter already has.
        const TPen drawn = DrawnPen(pen_);
        if (!(drawn == appliedPen_) || !penApplied_) {
            painter_.setPen(QtPen(drawn));
            appliedPen_ = drawn;
            penApplied_ = true;
        }
        penDirty_ = false;
    }
}

const QPen& TQtCanvas::QtPen(const TPen& pen) {
    // The entities of a zoomed-in window come from all over the drawing and change the pen one
    // after another, among a few pens; each is made once.
    for (const TKnownPen& known : knownPens_)
        if (known.made && known.pen == pen)
            return known.qpen;
    TKnownPen& slot = knownPens_[nextKnownPen_];
    nextKnownPen_ = (nextKnownPen_ + 1) % knownPens_.size();
    slot.pen = pen;
    slot.qpen = MakeQPen(pen);
    slot.made = true;
    return slot.qpen;
}

void TQtCanvas::ApplyBrush() {
    if (brushDirty_) {
        if (brush_.style == TBrushStyle::Solid)
            painter_.setBrush(MakeQColor(brush_.color));
        else
            painter_.setBrush(Qt::NoBrush);
        brushDirty_ = false;
    }
}

void TQtCanvas::MoveTo(TDevPoint point) {
    pos_ = point;
    advancePending_ = false;
}

bool TQtCanvas::WritesLines() const {
    return thinLines_ && pen_.style != TPenStyle::Clear && pen_.width <= 1 &&
           pen_.mode == TPenMode::Copy;
}

namespace {

// The 32-bit pixel of an opaque colour.
std::uint32_t PixelOf(TColor color) {
    return 0xff000000u | (color & 0xffu) << 16 | (color & 0xff00u) | (color >> 16 & 0xffu);
}

} // namespace

void TQtCanvas::LineTo(TDevPoint point) {
    const TDevPoint from = PenPos();
    if (WritesLines()) {
        AskForPixel(rows_, from.x, from.y);
        AskForLine(rows_, from, point);
        thinLines_->Line(from, point, PixelOf(pen_.color));
        pos_ = point;
        return;
    }
    ApplyPen();
    if (rows_.pixels) {
        AskForPixel(rows_, from.x, from.y);
        AskForLine(rows_, from, point);
    }
    painter_.drawLine(from.x, from.y, point.x, point.y);
    pos_ = point;
}

void TQtCanvas::Polyline(const TDevPoint* points, std::size_t count) {
    if (count == 0)
        return;
    // Points on a straight run change nothing drawn and are left out.
    static std::vector<TDevPoint> kept;
    if (kept.size() < count)
        kept.resize(count);
    const std::size_t n = KeepTurningPoints(points, count, kept.data());
    if (WritesLines()) {
        AskForOutline(rows_, kept.data(), n, false);
        thinLines_->Polyline(kept.data(), n, PixelOf(pen_.color));
        return;
    }
    ApplyPen();
    std::vector<QPoint>& q = PointBuffer(n);
    for (std::size_t i = 0; i < n; ++i)
        q[i] = QPoint(kept[i].x, kept[i].y);
    AskForOutline(rows_, kept.data(), n, false);
    painter_.drawPolyline(q.data(), static_cast<int>(n));
}

namespace {

// The rectangle a polygon of four corners outlines when it goes around one with its sides
// along the axes (starting anywhere, either way round); false for any other polygon.
bool AxisRectangle(const TDevPoint* p, QRect& rect) {
    const bool across =
        p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!across && !down)
        return false;
    const TDevPoint a = p[0], c = p[2];
    rect = QRect(QPoint(std::min(a.x, c.x), std::min(a.y, c.y)),
                 QSize(std::abs(c.x - a.x), std::abs(c.y - a.y)));
    return true;
}

} // namespace

void TQtCanvas::Polygon(const TDevPoint* points, std::size_t count) {
    if (count == 0)
        return;
    ApplyPen();
    ApplyBrush();
    // The inside is only written; the outline is read first.
    AskForOutline(rows_, points, count, true);
    // A filled rectangle with a thin solid outline, wholly on the image (fills solids and hatch
    // boxes): the painter fills it as a rectangle, six times quicker than scanning the polygon,
    // with the same pixels; across the image's top or left edge the two part ways.
    QRect rect;
    if (count == 4 && !rasterSize_.isEmpty() && brush_.style == TBrushStyle::Solid &&
        pen_.style == TPenStyle::Solid && pen_.width <= 1 && pen_.mode == TPenMode::Copy &&
        AxisRectangle(points, rect) && rect.left() >= 0 && rect.top() >= 0 &&
        rect.x() + rect.width() < rasterSize_.width() &&
        rect.y() + rect.height() < rasterSize_.height()) {
        painter_.drawRect(rect);
        return;
    }
    std::vector<QPoint>& q = PointBuffer(count);
    for (std::size_t i = 0; i < count; ++i)
        q[i] = QPoint(points[i].x, points[i].y);
    painter_.drawPolygon(q.data(), static_cast<int>(count), Qt::OddEvenFill);
}

void TQtCanvas::Ellipse(const TDevRect& rect) {
    ApplyPen();
    ApplyBrush();
    painter_.drawEllipse(ToQRect(rect));
}

void TQtCanvas::Pie(const TDevRect& rect, double startAngle, double endAngle) {
    ApplyPen();
    ApplyBrush();
    double span = endAngle - startAngle;
    if (span <= 0.0)
        span += 360.0;
    painter_.drawPie(ToQRect(rect), static_cast<int>(std::lround(startAngle * 16.0)),
                     static_cast<int>(std::lround(span * 16.0)));
}

void TQtCanvas::TextOut(TDevPoint point, std::u16string_view text) {
    ApplyFont();
    const QString s = ToQString(text);
    // The text colour is the font's: the painter draws the text in its pen's colour, and the
    // canvas's own pen is put back before the next line. Width and dashes play no part in text,
    // so a pen of the text's colour that draws at all is kept: a text among lines of its colour
    // changes no pen.
    const TPen textPen{font_.color, 0, TPenStyle::Solid, appliedMode_};
    const bool penFits =
        penApplied_ && appliedPen_.color == font_.color && appliedPen_.style != TPenStyle::Clear;
    if (!penFits) {
        painter_.setPen(QtPen(textPen));
        appliedPen_ = textPen;
        penApplied_ = true;
    }
    penDirty_ = true;
    // A text seen for the first time is drawn as it is: the painter lays it out on the way, in
    // less time than laying it out to keep, and to the same pixels, upright or turned by right
    // angles. Turned by other angles, the painter's glyphs differ by an edge pixel here and there
    // from the laid-out text's, so such a text is always laid out, to look the same every time.
    const bool firstAlike = font_.escapement % 900 == 0;
    const QStaticText* laid = LaidOutText(fontKey_, fontHash_, s, qfont_, firstAlike);
    const QRectF box =
        laid ? QRectF(0.0, -ascent_, laid->size().width(), laid->size().height()) : QRectF();
    if (font_.escapement == 0) {
        if (laid) {
            AskForBox(rows_, box.translated(point.x, point.y).toAlignedRect());
            painter_.drawStaticText(QPointF(point.x, point.y - ascent_), *laid);
        } else {
            painter_.drawText(QPointF(point.x, point.y), s);
        }
    } else {
        const QTransform saved = painter_.worldTransform();
        QTransform turned = saved;
        turned.translate(point.x, point.y);
        turned.rotate(-font_.escapement / 10.0);
        painter_.setWorldTransform(turned);
        if (laid) {
            AskForBox(rows_, turned.mapRect(box).toAlignedRect());
            painter_.drawStaticText(QPointF(0, -ascent_), *laid);
        } else {
            painter_.drawText(QPointF(0, 0), s);
        }
        painter_.setWorldTransform(saved);
    }
    // The new current position is worked out only when someone asks for it.
    pos_ = point;
    pendingAdvance_ = s;
    pendingFont_ = qfont_;
    advancePending_ = true;
}

TDevPoint TQtCanvas::PenPos() const {
    if (advancePending_) {
        pos_.x += QFontMetrics(pendingFont_, painter_.device()).horizontalAdvance(pendingAdvance_);
        advancePending_ = false;
    }
    return pos_;
}

void TQtCanvas::ApplyFont() {
    if (fontDirty_) {
        // Texts of a drawing change between a few heights one after another; each font is made
        // once (its key and metrics cost more than drawing a short text).
        TKnownFont* known = nullptr;
        for (TKnownFont& candidate : knownFonts_)
            if (candidate.made && candidate.face == font_.face &&
                candidate.height == font_.height && candidate.fixedPitch == font_.fixedPitch)
                known = &candidate;
        if (!known) {
            known = &knownFonts_[nextKnownFont_];
            nextKnownFont_ = (nextKnownFont_ + 1) % knownFonts_.size();
            known->face = font_.face;
            known->height = font_.height;
            known->fixedPitch = font_.fixedPitch;
            known->font = MakeQFont(font_);
            known->key = known->font.key();
            known->keyHash = qHash(known->key);
            known->ascent = QFontMetricsF(known->font, painter_.device()).ascent();
            known->made = true;
        }
        qfont_ = known->font;
        painter_.setFont(qfont_);
        fontKey_ = known->key;
        fontHash_ = known->keyHash;
        ascent_ = known->ascent;
        fontDirty_ = false;
    }
}

TDevSize TQtCanvas::TextExtent(std::u16string_view text) {
    ApplyFont();
    const QFontMetrics metrics(qfont_, painter_.device());
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

int TQtCanvas::AverageCharWidth() {
    ApplyFont();
    return QFontMetrics(qfont_, painter_.device()).averageCharWidth();
}

void InstallQtTextMeasure() {
    if (!QGuiApplication::instance())
        return;
    SetScreenTextMeasure([](const std::string& face, int pixelHeight, std::u16string_view text) {
        TFontSpec spec;
        spec.face = face;
        spec.height = -pixelHeight;
        return QFontMetrics(TQtCanvas::MakeQFont(spec)).horizontalAdvance(ToQString(text));
    });
}
