#pragma once
// Drawing a whole drawing, fitted (98 %, centred), into a PNG, SVG or PDF file. Needs QtGui; a
// QGuiApplication on the offscreen platform is made when none exists.

#include <string>

class TDrawing;

enum class TExportFormat { Unknown, Png, Svg, Pdf };

struct TExportOptions {
    int mode = 2; // 2 black, 3 colour, 4 black with mark-up in colour
    int width = 1920;
    int height = 1080;
    std::string font;
};

// By the file name's extension (any case).
TExportFormat ExportFormatOf(const std::string& path);

// Computes the extents and draws the drawing; the file is written to a temporary file and
// renamed into place. False with the reason in error.
bool ExportDrawing(TDrawing& drawing, const std::string& path, TExportFormat format,
                   const TExportOptions& options, std::string& error);
