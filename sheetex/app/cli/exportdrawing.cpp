/*
 * Writes a drawing to a file in the format asked for. ExportDrawing sends metafiles to
 * ExportMetafile, and PDF and SVG to ExportVector unless viaQt is set. What remains is painted
 * with Qt into a QSaveFile, for which the application object must exist first. Each painted format
 * wraps its QPainter in a canvas, and painting has to be finished before the file is committed.
 */
#ifdef SHEETEX_CLI_EXPORT

#include "exportdrawing.h"

#include "drawing.h"
#include "qtcanvas.h"
#include "viewport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <memory>

void EnsureGuiApplication() {
    if (QGuiApplication::instance())
        return;
    // Set before the application is made, since Qt picks its platform then; a platform already
    // named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives, and
    // this one is not deleted before the process ends.
    static int argc = 1;
    static char name[] = "sheetex-cli";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

namespace {

void DrawFitted(TDrawing& drawing, QPainter& painter, int width, int height,
                const TExportOptions& options) {
    TQtCanvas canvas(painter);
    // Picks the overload that takes a TCanvas, so this is no recursion. The canvas is gone on
    // return, before the caller ends the painter.
    DrawFitted(drawing, canvas, width, height, options);
}

} // namespace

TExportFormat ExportFormatOf(const std::string& path) {
    std::string lower = path;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // The path is already in lower case here, so "PLAN.PDF" matches ".pdf".
    auto ends = [&](const char* ext) {
        const std::string e(ext);
        return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".png"))
        return TExportFormat::Png;
    if (ends(".svg"))
        return TExportFormat::Svg;
    if (ends(".pdf"))
        return TExportFormat::Pdf;
    if (ends(".emf"))
        return TExportFormat::Emf;
    if (ends(".wmf"))
        return TExportFormat::Wmf;
    return TExportFormat::Unknown;
}

bool ExportDrawing(TDrawing& drawing, const std::string& path, TExportFormat format,
                   const TExportOptions& options, std::string& error) {
    if (format == TExportFormat::Emf || format == TExportFormat::Wmf)
        return ExportMetafile(drawing, path, options, error);
    if ((format == TExportFormat::Pdf || format == TExportFormat::Svg) && !options.viaQt)
        return ExportVector(drawing, path, format, options, error);
    EnsureGuiApplication();
    // The target is replaced only by the commit at the end; each earlier return leaves an existing
    // file as it was.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    switch (format) {
    case TExportFormat::Png: {
        QImage image(options.width, options.height, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the background must be filled before drawing.
        image.fill(Qt::white);
        {
            // The inner block destroys the painter, and so ends the painting, before the image is
            // saved.
            QPainter painter(&image);
            DrawFitted(drawing, painter, options.width, options.height, options);
        }
        if (!image.save(&file, "PNG")) {
            error = "cannot write the PNG image";
            file.cancelWriting();
            return false;
        }
        break;
    }
    case TExportFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(QSize(options.width, options.height));
        svg.setViewBox(QRect(0, 0, options.width, options.height));
        svg.setTitle(QString::fromLocal8Bit(drawing.Name.c_str()));
        QPainter painter;
        if (!painter.begin(&svg)) {
            error = "cannot start the SVG file";
            file.cancelWriting();
            return false;
        }
        painter.fillRect(QRect(0, 0, options.width, options.height), Qt::white);
        DrawFitted(drawing, painter, options.width, options.height, options);
        painter.end();
        break;
    }
    case TExportFormat::Pdf: {
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        pdf.setTitle(QString::fromLocal8Bit(drawing.Name.c_str()));
        pdf.setCreator("sheetex-cli");
        QPainter painter;
        if (!painter.begin(&pdf)) {
            error = "cannot start the PDF file";
            file.cancelWriting();
            return false;
        }
        // The size comes from the page, not from the options: A3 landscape at 300 dots per inch is
        // about 4960 by 3508.
        DrawFitted(drawing, painter, pdf.width(), pdf.height(), options);
        painter.end();
        break;
    }
    case TExportFormat::Emf:
    case TExportFormat::Wmf:
    case TExportFormat::Unknown:
        error = "unknown output format";
        file.cancelWriting();
        return false;
    }
    // A write error met during painting also surfaces here, as commit then fails and the target is
    // not replaced.
    if (!file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

#endif
