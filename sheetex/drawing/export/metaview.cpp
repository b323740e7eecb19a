/*
 * Turns a drawing or its selection into one metafile by playing it through the viewport onto a
 * canvas that lives only for the length of the export. The bounding box comes first, since the
 * frame, the device area and the fit of the viewport all derive from it. The canvas must be
 * finished before the result is read back, because finishing is what puts the file under its
 * target name. An empty path takes the same route through a temporary file, whose bytes are then
 * held in memory.
 */
#include "metaview.h"

#include "drawing.h"
#include "messages.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

namespace {

bool HoldsEmf(const std::string& path) {
    std::string lower = path;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower.find(".emf") != std::string::npos;
}

// Pixels of the reference screen for a length in hundredths of a millimetre: the product is
// rounded before the division.
int DeviceLength(int hundredths, int pixels, int millimetres) {
    if (millimetres <= 0)
        return 1;
    // The product is 64-bit because at 1920 pixels an int would overflow beyond about 11 metres.
    // With the default screen, 10000 hundredths (100 mm) give 19200000 / 50800 = 377.95, rounded
    // to 378, and the added one makes 379, so a length of zero still has one pixel.
    const long long product = static_cast<long long>(hundredths) * pixels;
    return static_cast<int>(std::llround(static_cast<double>(product) / (millimetres * 100.0))) + 1;
}

std::string ClipboardFile() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        folder = ".";
    std::random_device random;
    return (folder / ("sheetex-clip-" + std::to_string(random()) + ".emf")).string();
}

} // namespace

bool TMetaView::Export(const std::string& path) {
    error_.clear();
    metafile_.clear();
    TPoint2 minimum, maximum;
    const bool selection = drawing_.SelectionCount() > 0;
    if (selection) {
        TDrawing::BoundsOf(drawing_.Selection, minimum, maximum);
    } else {
        drawing_.ComputeExtents();
        drawing_.GetExtents(minimum, maximum);
    }
    const double boxWidth = std::fabs(maximum.x - minimum.x);
    const double boxHeight = std::fabs(maximum.y - minimum.y);
    // A lone horizontal or vertical line has a box with one side zero and ends here too. Error()
    // stays empty in this case, which tells it apart from a file error.
    if (boxWidth == 0.0 || boxHeight == 0.0) {
        Messages().Message("Nothing to Draw !", "");
        return false;
    }
    const bool enhanced = path.empty() || HoldsEmf(path);
    // One drawing unit is 1000 hundredths of a millimetre, so a box 12.5 wide gives a frame of
    // 12500, or 125 mm.
    FrameWidth = RoundToInt(boxWidth * 1000.0);
    FrameHeight = RoundToInt(boxHeight * 1000.0);

    TMetafileFrame frame;
    frame.frameWidth = FrameWidth;
    frame.frameHeight = FrameHeight;
    frame.screenWidthPixels = ScreenWidthPixels;
    frame.screenHeightPixels = ScreenHeightPixels;
    frame.screenWidthMm = ScreenWidthMm;
    frame.screenHeightMm = ScreenHeightMm;
    frame.deviceWidth = DeviceLength(FrameWidth, ScreenWidthPixels, ScreenWidthMm);
    frame.deviceHeight = DeviceLength(FrameHeight, ScreenHeightPixels, ScreenHeightMm);

    const std::string target = path.empty() ? ClipboardFile() : path;
    std::unique_ptr<TMetafileCanvas> canvas;
    if (enhanced)
        canvas = std::make_unique<TEmfCanvas>(target, frame);
    else
        canvas = std::make_unique<TWmfCanvas>(target, frame);
    if (!canvas->IsOpen()) {
        error_ = "cannot create the file";
        return false;
    }
    Canvas = canvas.get();
    DeviceWidth = frame.deviceWidth;
    DeviceHeight = frame.deviceHeight;
    FitRect(minimum, maximum);
    SetTextFont(drawing_.FontName);
    SetDrawMode(2);
    if (selection)
        drawing_.DrawSelection(*this);
    else
        drawing_.Draw(*this);
    const bool written = canvas->Finish(error_);
    // The viewport only borrows the canvas, so its pointer is cleared before the canvas is
    // destroyed.
    Canvas = nullptr;
    canvas.reset();
    if (!written)
        return false;
    if (path.empty()) {
        std::ifstream in(target, std::ios::binary);
        metafile_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(target.c_str());
        if (metafile_.empty()) {
            error_ = "cannot read the metafile back";
            return false;
        }
    }
    return true;
}
