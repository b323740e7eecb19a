/*
 * Turns selected mark-up into clipboard data and reads mark-up text back. SelectionMetafile and
 * SelectionImage draw the drawing's current selection, and NewMarkupMimeData packs their results
 * with the mark-up text into one object. On the way back, MarkupTextOf prefers the program's own
 * format and falls back to plain text, which it converts from Unicode to the ANSI code page.
 */
#include "markupclipboard.h"

#include "codepage.h"
#include "drawing.h"
#include "metafileexport.h"
#include "metaview.h"
#include "qtcanvas.h"

#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Windows-1252 for a character, '?' for one the code page has not.
char AnsiOf(char16_t c) {
    // Built once, on the first call, by decoding each of the 256 byte values and storing the
    // reverse pair.
    static const std::unordered_map<char16_t, char> table = [] {
        std::unordered_map<char16_t, char> map;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::u16string wide = AnsiToUtf16(std::string_view(&byte, 1));
            if (wide.size() == 1)
                map.emplace(wide.front(), byte);
        }
        return map;
    }();
    const auto found = table.find(c);
    return found == table.end() ? '?' : found->second;
}

// False for an empty selection or for bounds that are not finite; low and high are then not to be
// used.
bool SelectionBox(TDrawing& drawing, TPoint2& low, TPoint2& high) {
    if (drawing.SelectionCount() == 0)
        return false;
    TDrawing::BoundsOf(drawing.Selection, low, high);
    return std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(high.x) &&
           std::isfinite(high.y);
}

} // namespace

QMimeData* NewMarkupMimeData(const std::string& kdwText, const std::string& metafile,
                             const QImage& image) {
    // The object has no parent, so the caller owns it until it passes it on, for example to
    // QClipboard::setMimeData.
    auto* data = new QMimeData;
    data->setData(KdwMimeType, QByteArray(kdwText.data(), qsizetype(kdwText.size())));
    data->setText(QString::fromStdString(AnsiToUtf8(kdwText)));
    if (!metafile.empty()) {
        const QByteArray bytes(metafile.data(), qsizetype(metafile.size()));
        data->setData(EmfMimeType, bytes);
        data->setData(EmfAltMimeType, bytes);
    }
    if (!image.isNull())
        data->setImageData(image);
    return data;
}

// Any plain text counts, so true does not mean that the text is valid mark-up.
bool HoldsMarkupText(const QMimeData* data) {
    return data && (data->hasFormat(KdwMimeType) || data->hasText());
}

std::optional<std::string> MarkupTextOf(const QMimeData* data) {
    if (!data)
        return std::nullopt;
    if (data->hasFormat(KdwMimeType)) {
        const QByteArray bytes = data->data(KdwMimeType);
        return std::string(bytes.constData(), size_t(bytes.size()));
    }
    if (!data->hasText())
        return std::nullopt;
    const QString text = data->text();
    std::string ansi;
    ansi.reserve(size_t(text.size()));
    for (QChar c : text)
        ansi += c.unicode() < 0x80 ? char(c.unicode()) : AnsiOf(c.unicode());
    return ansi;
}

std::string SelectionMetafile(TDrawing& drawing) {
    TPoint2 low, high;
    // A purely horizontal or vertical line has no area and gives an empty string, for which
    // NewMarkupMimeData adds no metafile formats.
    if (!SelectionBox(drawing, low, high) || high.x - low.x <= 0.0 || high.y - low.y <= 0.0)
        return {};
    TMetaView view(drawing);
    UseScreenMetrics(view);
    if (!view.Export({}))
        return {};
    return view.Metafile();
}

QImage SelectionImage(TDrawing& drawing, int maxSide) {
    TPoint2 low, high;
    if (!SelectionBox(drawing, low, high) || maxSide < 8)
        return {};
    double width = high.x - low.x;
    double height = high.y - low.y;
    // A straight line or a point still gets a picture: the flat side takes a little room.
    const double longer = std::max({width, height, 1e-9});
    width = std::max(width, longer / 50.0);
    height = std::max(height, longer / 50.0);
    const double margin = 4.0;
    // The longer side fills maxSide less both margins: a 100 by 50 selection with maxSide 208 gets
    // scale 2 and a 208 by 108 image.
    const double scale = (maxSide - 2.0 * margin) / std::max(width, height);
    const int pixelsWide = std::max(8, int(std::lround(width * scale + 2.0 * margin)));
    const int pixelsHigh = std::max(8, int(std::lround(height * scale + 2.0 * margin)));

    QImage image(pixelsWide, pixelsHigh, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    TViewPort view(&canvas);
    view.DeviceWidth = pixelsWide;
    view.DeviceHeight = pixelsHigh;
    view.XScale = scale;
    view.YScale = -scale;
    const TPoint2 centre{(low.x + high.x) / 2.0, (low.y + high.y) / 2.0};
    // Left and Top are the world position of the image's upper left corner, half an image from the
    // centre. With x from 0 to 100 in that example, Left is 50 - 52 = -2, the 4 pixel margin at
    // scale 2.
    view.Left = centre.x - pixelsWide / 2.0 / scale;
    view.Top = centre.y + pixelsHigh / 2.0 / scale;
    view.UpdateWorldWindow();
    view.SetTextFont(drawing.FontName);
    view.SetDrawMode(3);
    drawing.DrawSelection(view);
    return image;
}
