// Export through our own surfaces (PDF, SVG) and the metafile view (EMF, WMF): no Qt needed.
#include "exportdrawing.h"

#include "drawing.h"
#include "kdwformat.h"
#include "messages.h"
#include "metaview.h"
#include "pdfcanvas.h"
#include "svgcanvas.h"
#include "viewport.h"

#include <optional>

namespace {

// A3 landscape at 300 dots per inch, as the PDF printer writes it.
constexpr double PdfPageWidthMm = 420.0;
constexpr double PdfPageHeightMm = 297.0;
// At 300 dots per inch, 420 mm (divided by 25.4, times 300) is about 4961 dots and 297 mm about
// 3508; DrawFitted gets the size that the canvas reports.
constexpr int PdfDotsPerInch = 300;

// Lets a canvas write into the replacing file. It holds only a reference, so the file must outlive
// the sink.
class TReplacingFileSink : public TByteSink {
public:
    explicit TReplacingFileSink(TReplacingFile& file) : file_(file) {}
    bool Write(std::string_view data) override { return file_.Write(data); }

private:
    TReplacingFile& file_;
};

// Keeps the text of the last message only: each call overwrites the one before, and the title is
// dropped.
class TMessageText : public TMessages {
public:
    void Message(const std::string& text, const std::string&) override { Text = text; }
    std::string Text;
};

} // namespace

// Shared by the PDF and SVG branches of ExportVector. It changes the drawing as well as the
// canvas: the extents are computed anew, and a font given in the options stays set on it.
void DrawFitted(TDrawing& drawing, TCanvas& canvas, int width, int height,
                const TExportOptions& options) {
    TViewPort view(&canvas);
    view.DeviceWidth = width;
    view.DeviceHeight = height;
    drawing.ComputeExtents();
    TPoint2 minimum, maximum;
    drawing.GetExtents(minimum, maximum);
    view.FitRect(minimum, maximum);
    // A font in the options wins, then the drawing's own, then DejaVu Sans Mono.
    view.SetTextFont(options.font.empty()
                         ? drawing.FontName.empty() ? "DejaVu Sans Mono" : drawing.FontName
                         : options.font);
    if (!options.font.empty())
        drawing.SetFontName(options.font);
    view.SetDrawMode(options.mode);
    drawing.Draw(view);
}

// Any format other than Pdf is written as SVG. The width and height options count for SVG alone,
// as the PDF page is fixed.
bool ExportVector(TDrawing& drawing, const std::string& path, TExportFormat format,
                  const TExportOptions& options, std::string& error) {
    TReplacingFile file;
    if (!file.Open(path)) {
        error = "cannot create the file";
        return false;
    }
    TReplacingFileSink sink(file);
    bool written = false;
    if (format == TExportFormat::Pdf) {
        TPdfCanvas pdf(sink, PdfPageWidthMm, PdfPageHeightMm, PdfDotsPerInch);
        pdf.Title = drawing.Name;
        pdf.Creator = "sheetex-cli";
        DrawFitted(drawing, pdf, pdf.DeviceWidth(), pdf.DeviceHeight(), options);
        written = pdf.Finish();
    } else {
        TSvgCanvas svg(sink, options.width, options.height, drawing.Name);
        DrawFitted(drawing, svg, options.width, options.height, options);
        written = svg.Finish();
    }
    // Commit is tried only after the canvas has finished; if either fails, the output is
    // discarded.
    if (!written || !file.Commit()) {
        file.Discard();
        error = "cannot write the file";
        return false;
    }
    return true;
}

bool ExportMetafile(TDrawing& drawing, const std::string& path, const TExportOptions& options,
                    std::string& error) {
    if (!options.font.empty())
        drawing.SetFontName(options.font);
    TMetaView view(drawing);
    TMessageText message;
    bool written = false;
    {
        // The block ends the guard as soon as the export is done.
        TMessagesGuard guard(message);
        written = view.Export(path);
    }
    // A message shown during the export takes precedence over the view's own error text.
    if (!written)
        error = message.Text.empty() ? view.Error() : message.Text;
    return written;
}
