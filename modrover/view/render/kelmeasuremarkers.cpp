/*
 * Paints the measuring points as flat discs and lines with QPainter, at the pixels where the
 * camera shows them. The painter's state is saved and restored around the drawing, so the caller's
 * pen and brush survive.
 */
#include "kelmeasuremarkers.h"

#include <QPainter>
#include <algorithm>

#include "kelmeasure.h"

// The disc radius follows the window: at 1280 x 800 it is 800 / 160 = 5 pixels, and below 320
// pixels on the shorter side it stays at 2.
void KelDrawMeasureMarkers(QPainter& p, const KelCamera& camera, const KelRect& rect,
                           const KelMeasure& measure, const std::optional<KelVector>& hover) {
    if (!measure.Active())
        return;
    // A sphere of radius h / 80 spans a 160th of the window's shorter side.
    const double radius = std::max(2.0, std::min(rect.Width(), rect.Height()) / 160.0);
    const QColor colour =
        QColor::fromRgbF(measure.markerColour[0], measure.markerColour[1], measure.markerColour[2]);
    auto at = [&](const KelVector& v) {
        const KelPixel px = camera.WorldToPixel(v, rect);
        return QPointF(px.x, px.y);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (measure.Count() >= 1) {
        const QPointF a = at(measure.First());
        if (measure.Count() == 2) {
            // The line goes first so that both discs cover its ends.
            const QPointF b = at(measure.Second());
            p.setPen(QPen(colour, 1));
            p.drawLine(a, b);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(b, radius, radius);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(a, radius, radius);
        if (hover) {
            // The line the next point would close.
            p.setPen(QPen(colour, 1, Qt::DashLine));
            p.drawLine(a, at(*hover));
        }
    }
    if (hover) {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        // Two pixels wider than a disc, so the ring still shows around a point already taken.
        p.drawEllipse(at(*hover), radius + 2, radius + 2);
    }
    p.restore();
}
