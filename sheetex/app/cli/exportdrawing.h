#pragma once
// Drawing a whole drawing, fitted (98 %, centred), into a PNG, SVG, PDF, EMF or WMF file. PDF and
// SVG files are written by our own streaming surfaces, metafiles through the metafile view; the
// PNG image, and PDF and SVG on request, are drawn with QPainter (a QGuiApplication on the
// offscreen platform is made when none exists).

#include <string>

class TDrawing;

enum class TExportFormat { Unknown, Png, Svg, Pdf, Emf, Wmf };

class TCanvas;

struct TExportOptions {
    int mode = 2; // 2 black, 3 colour, 4 black with mark-up in colour
    int width = 1920;
    int height = 1080;
    std::string font;
    // PDF and SVG through QPainter's engines instead of our own surfaces.
    bool viaQt = false;
};

// Makes a QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM names another) when
// there is none; QPainter's images, fonts and printers need one.
void EnsureGuiApplication();

// By the file name's extension (any case).
TExportFormat ExportFormatOf(const std::string& path);

// Fits the drawing's extents into a device of width by height pixels and draws it there in the
// options' draw mode and font.
void DrawFitted(TDrawing& drawing, TCanvas& canvas, int width, int height,
                const TExportOptions& options);

// Our own PDF (A3 landscape, 300 dots per inch) and SVG surfaces, written through a temporary
// file renamed into place.
bool ExportVector(TDrawing& drawing, const std::string& path, TExportFormat format,
                  const TExportOptions& options, std::string& error);
// An enhanced (.emf) or Windows (.wmf) metafile of the drawing, drawn black, sized in hundredths
// of a millimetre from its extents.
bool ExportMetafile(TDrawing& drawing, const std::string& path, const TExportOptions& options,
                    std::string& error);

// Computes the extents and draws the drawing; the file is written to a temporary file and
// renamed into place. False with the reason in error.
bool ExportDrawing(TDrawing& drawing, const std::string& path, TExportFormat format,
                   const TExportOptions& options, std::string& error);
