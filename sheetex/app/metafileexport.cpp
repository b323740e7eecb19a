/*
 * Writes a drawing through a TMetaView whose reference device is sized from the primary screen,
 * and shows a failed write in a message box.
 */
#include "metafileexport.h"

#include "childform.h"
#include "dialogs.h"
#include "metaview.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

QString MetafileFilter() {
    return "Windows Metafiles (*.emf *.wmf);;Windows Enhanced Metafile (*.emf);;"
           "Windows 3 Metafile (*.wmf)";
}

void UseScreenMetrics(TMetaView& view) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize pixels = screen->size();
        const QSizeF millimetres = screen->physicalSize();
        // A screen may report no usable physical size. Unless both sides reach 1 mm, all four view
        // fields keep their earlier values, so pixels and millimetres always change as a set.
        if (!pixels.isEmpty() && millimetres.width() >= 1.0 && millimetres.height() >= 1.0) {
            view.ScreenWidthPixels = pixels.width();
            view.ScreenHeightPixels = pixels.height();
            view.ScreenWidthMm = static_cast<int>(std::lround(millimetres.width()));
            view.ScreenHeightMm = static_cast<int>(std::lround(millimetres.height()));
        }
    }
}

bool ExportDrawingMetafile(TChildForm& window, const std::string& path) {
    TMetaView view(*window.Drawing());
    UseScreenMetrics(view);
    if (view.Export(path))
        return true;
    // A failed export with an empty Error shows no box here; the caller only gets false.
    if (!view.Error().empty())
        Dialogs().Message("Cannot write \"" + path + "\": " + view.Error(), "Error");
    return false;
}
