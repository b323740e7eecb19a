#pragma once
// What Copy puts on the clipboard and what Paste takes from it: the selected mark-up as KDW text
// under the program's own type and as plain text, and a picture of the selection as an enhanced
// metafile and as an image.

#include <QImage>
#include <QString>

#include <optional>
#include <string>

class QMimeData;
class TDrawing;

inline const QString KdwMimeType = QStringLiteral("application/x-sheetex-kdw");
// The enhanced metafile under both names desktops use for it.
inline const QString EmfMimeType = QStringLiteral("image/emf");
inline const QString EmfAltMimeType = QStringLiteral("image/x-emf");

// Clipboard data of KDW text (Windows-1252 bytes, kept as they are under KdwMimeType), an
// enhanced metafile (left out when empty) and an image (left out when null).
QMimeData* NewMarkupMimeData(const std::string& kdwText, const std::string& metafile,
                             const QImage& image);

// True when the data holds the program's own type or plain text (what Paste takes).
bool HoldsMarkupText(const QMimeData* data);

// The KDW text of clipboard data: the program's own type, else plain text (in Windows-1252;
// characters it has not become '?'). Nothing when the data holds neither.
std::optional<std::string> MarkupTextOf(const QMimeData* data);

// The enhanced metafile of the drawing's selection; empty when nothing is selected or the
// selection has no width or no height.
std::string SelectionMetafile(TDrawing& drawing);

// The selection drawn in colour on white, its longer side maxSide pixels; a null image when
// nothing is selected.
QImage SelectionImage(TDrawing& drawing, int maxSide = 1024);
