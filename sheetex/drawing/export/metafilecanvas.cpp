/*
 * Records drawing calls as an enhanced (EMF) or a Windows (WMF) metafile through the uemf and uwmf
 * libraries. The base class drops calls that would paint nothing, records a pen, brush, font or
 * text colour only when it changes, and passes the shape to the derived canvas, which builds the
 * records and hands them to Append. The first failure sets failed_, after which records are
 * discarded and Finish reports the error. Output goes to a temporary file that only a successful
 * Finish renames to the target, so Finish has to be the last call.
 */
#include "metafilecanvas.h"

#include "polylinepoints.h"

#include <uemf.h>
#include <uwmf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Libraries' records grow their buffers by this much.
constexpr std::uint32_t Chunk = 1 << 20;

// The lowest byte is red, the next green, the third blue: 0xFF8040 gives red 0x40, green 0x80 and
// blue 0xFF.
U_COLORREF ColorRef(TColor color) {
    return colorref3_set(static_cast<std::uint8_t>(color & 0xFF),
                         static_cast<std::uint8_t>((color >> 8) & 0xFF),
                         static_cast<std::uint8_t>((color >> 16) & 0xFF));
}

std::uint32_t PenStyleCode(TPenStyle style) {
    switch (style) {
    case TPenStyle::Solid:
        return U_PS_SOLID;
    case TPenStyle::Dash:
        return U_PS_DASH;
    case TPenStyle::Dot:
        return U_PS_DOT;
    case TPenStyle::DashDot:
        return U_PS_DASHDOT;
    case TPenStyle::DashDotDot:
        return U_PS_DASHDOTDOT;
    case TPenStyle::Clear:
        break;
    }
    // A clear pen becomes a null pen, which has to be selected like any other so that shapes get
    // no outline.
    return U_PS_NULL;
}

// The pitch and family guide the choice of a substitute where the named face is not installed.
std::uint8_t PitchAndFamily(TStandardFont font) {
    switch (font) {
    case TStandardFont::Courier:
        return U_FIXED_PITCH | U_FF_MODERN;
    case TStandardFont::TimesRoman:
        return U_FF_ROMAN;
    case TStandardFont::Helvetica:
        break;
    }
    return U_FF_SWISS;
}

// The point at the angle (degrees, counter-clockwise on the screen) on the ellipse inscribed in
// the rectangle.
TDevPoint PointOnEllipse(const TDevRect& rect, double degrees) {
    const TDevRect r = NormaliseRect(rect);
    const double a = degrees * std::numbers::pi / 180.0;
    // The sine is subtracted because device y grows downwards. In the rectangle 0, 0, 100, 50, an
    // angle of 0 gives (100, 25) and 90 gives (50, 0).
    return {RoundToInt((r.left + r.right) / 2.0 + (r.right - r.left) / 2.0 * std::cos(a)),
            RoundToInt((r.top + r.bottom) / 2.0 - (r.bottom - r.top) / 2.0 * std::sin(a))};
}

// One coordinate outside the signed 16-bit range is enough to refuse the whole list, since a
// record holds points of one size.
bool Fits16(const TDevPoint* points, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (points[i].x < -32768 || points[i].x > 32767 || points[i].y < -32768 ||
            points[i].y > 32767)
            return false;
    return true;
}

U_RECTL BoundsOf(const TDevPoint* points, std::size_t count) {
    // Starts from the first point, so count must be at least 1; Polygon turns empty lists away
    // before they get here.
    U_RECTL r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (std::size_t i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x);
        r.bottom = std::max(r.bottom, points[i].y);
    }
    return r;
}

// A temporary name beside the target that no other file has.
std::string ReserveTemporary(const std::string& target) {
    // Being in the target's own directory keeps the later rename within one file system, where it
    // replaces the target in a single step.
    std::string name = target + ".tmp-XXXXXX";
    // mkstemp replaces the X characters in name and creates the file, so the name is taken from
    // then on. On failure the empty string returned tells the derived constructors not to start.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    // The permissions of a newly created file, not the temporary file's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    return name;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TMetafileCanvas::TMetafileCanvas(const std::string& path)
    : target_(path), temporary_(ReserveTemporary(path)) {}

// Commit empties temporary_ once the file is in place, so this removes only the output of a canvas
// that was not finished or failed. The derived destructor has run by then and closed the file.
TMetafileCanvas::~TMetafileCanvas() {
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
}

void TMetafileCanvas::UsePen() {
    // pen0_ is the pen last recorded and pen_ the one wanted now. penSet_ forces the first record,
    // when pen0_ does not yet describe anything in the file.
    if (penSet_ && pen0_.color == pen_.color && pen0_.width == pen_.width &&
        pen0_.style == pen_.style)
        return;
    SelectNewPen(pen_);
    pen0_ = pen_;
    penSet_ = true;
}

void TMetafileCanvas::UseBrush() {
    if (brushSet_ && brush0_ == brush_)
        return;
    SelectNewBrush(brush_);
    brush0_ = brush_;
    brushSet_ = true;
}

void TMetafileCanvas::UseFont() {
    const int size = FontSize();
    // The old height is compared as a size of at least 1, regardless of sign: -12 counts as 12,
    // and 0 as 1. A new colour alone does not need a new font, as it has a record of its own
    // below.
    if (!fontSet_ || font0_.face != font_.face || std::max(1, std::abs(font0_.height)) != size ||
        font0_.escapement != font_.escapement || font0_.fixedPitch != font_.fixedPitch) {
        SelectNewFont(font_);
        font0_ = font_;
        fontSet_ = true;
    }
    if (!textColorSet_ || textColor_ != font_.color) {
        SetTextColor(font_.color);
        textColor_ = font_.color;
        textColorSet_ = true;
    }
}

void TMetafileCanvas::DrawLine(TDevPoint from, TDevPoint to) {
    if (!Strokes())
        return;
    UsePen();
    RecordLine(from, to);
}

void TMetafileCanvas::Polyline(const TDevPoint* points, std::size_t count) {
    if (count < 2 || !Strokes())
        return;
    UsePen();
    // The scratch buffer is kept between calls and has room for every point, in case none is
    // dropped.
    if (kept_.size() < count)
        kept_.resize(count);
    RecordPolyline(kept_.data(), KeepTurningPoints(points, count, kept_.data()));
}

void TMetafileCanvas::Polygon(const TDevPoint* points, std::size_t count) {
    if (count == 0 || (!Strokes() && !Fills()))
        return;
    // Both objects are selected even if only one of them paints, because the record uses whatever
    // is current. Skipping a clear pen would outline the shape with the previous one.
    UsePen();
    UseBrush();
    RecordPolygon(points, count);
}

void TMetafileCanvas::Ellipse(const TDevRect& rect) {
    if (!Strokes() && !Fills())
        return;
    UsePen();
    UseBrush();
    RecordEllipse(NormaliseRect(rect));
}

void TMetafileCanvas::Pie(const TDevRect& rect, double startAngle, double endAngle) {
    if (!Strokes() && !Fills())
        return;
    UsePen();
    UseBrush();
    // The rectangle is normalised before the end points are computed, so that they lie on the same
    // ellipse that is recorded.
    const TDevRect r = NormaliseRect(rect);
    RecordPie(r, PointOnEllipse(r, startAngle), PointOnEllipse(r, endAngle));
}

void TMetafileCanvas::DrawText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) {
    // Empty text returns before UseFont, so it adds no font or colour record either.
    if (text.empty())
        return;
    UseFont();
    RecordText(at, text, winAnsi);
}

bool TMetafileCanvas::Commit(bool written, std::string& error) {
    // The existing target stays untouched unless every record was appended and the library
    // finished the file.
    if (!written || failed_) {
        error = "cannot write the metafile";
        return false;
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = "cannot replace the file";
        return false;
    }
    // The temporary name no longer exists after the rename; clearing it leaves the destructor
    // nothing to remove.
    temporary_.clear();
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

EMFTRACK* Emf(void* track) {
    return static_cast<EMFTRACK*>(track);
}
EMFHANDLES* EmfHandles(void* handles) {
    return static_cast<EMFHANDLES*>(handles);
}

} // namespace

TEmfCanvas::TEmfCanvas(const std::string& path, const TMetafileFrame& frame)
    : TMetafileCanvas(path) {
    EMFTRACK* track = nullptr;
    EMFHANDLES* handles = nullptr;
    // On failure track_ stays null, which Finish reports as a metafile that could not be created.
    if (temporary_.empty() || emf_start(temporary_.c_str(), Chunk, Chunk, &track) != 0)
        return;
    track_ = track;
    if (emf_htable_create(128, 128, &handles) != 0) {
        // The track exists but no objects can be made, so failed_ makes Append discard whatever
        // follows.
        failed_ = true;
        return;
    }
    handles_ = handles;
    // The bounds include their last pixel: a width of 800 gives 0 to 799. A zero size stays at 0
    // instead of becoming -1.
    const U_RECTL bounds{0, 0, std::max(0, frame.deviceWidth - 1),
                         std::max(0, frame.deviceHeight - 1)};
    // The frame is measured in hundredths of a millimetre and gives the physical size of the
    // picture, whereas the bounds are in pixels.
    const U_RECTL picture{0, 0, frame.frameWidth, frame.frameHeight};
    // The header has to be the first record; emf_finish later fills in its totals.
    Append(U_EMRHEADER_set(bounds, picture, nullptr, 0, nullptr,
                           sizel_set(frame.screenWidthPixels, frame.screenHeightPixels),
                           sizel_set(frame.screenWidthMm, frame.screenHeightMm), 0));
    // One logical unit is one pixel, so device points are recorded unscaled.
    Append(U_EMRSETMAPMODE_set(U_MM_TEXT));
    Append(U_EMRSETBKMODE_set(U_TRANSPARENT));
    Append(U_EMRSETPOLYFILLMODE_set(U_ALTERNATE));
    // The reference point of text is on its baseline, so DrawText positions pass through without a
    // correction for the font's ascent.
    Append(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
}

TEmfCanvas::~TEmfCanvas() {
    EMFTRACK* track = Emf(track_);
    EMFHANDLES* handles = EmfHandles(handles_);
    if (track) {
        // The file is still open when Finish was not called or did not get as far as closing it.
        // It is closed before the track that holds it is freed.
        if (track->fp) {
            std::fclose(track->fp);
            track->fp = nullptr;
        }
        emf_free(&track);
    }
    if (handles)
        emf_htable_free(&handles);
}

// Takes ownership of the record: the library frees it after appending, or it is freed here when it
// can no longer be used. A null record means that building it failed, so callers can pass a
// builder's result straight in.
void TEmfCanvas::Append(char* record) {
    if (!record) {
        failed_ = true;
        return;
    }
    if (failed_ || !track_) {
        std::free(record);
        return;
    }
    if (emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), Emf(track_), U_REC_FREE) != 0)
        failed_ = true;
}

void TEmfCanvas::SelectNewPen(const TPen& pen) {
    if (!handles_)
        return;
    // createpen_set overwrites penHandle_ with the new handle, so the old one is saved first for
    // deletion. The brush and font below follow the same order.
    const std::uint32_t old = penHandle_;
    // Width 0 is the one-pixel pen that no scaling widens; widths of 1 and less all map to it.
    const int width = pen.width > 1 ? pen.width : 0;
    Append(createpen_set(
        &penHandle_, EmfHandles(handles_),
        logpen_set(PenStyleCode(pen.style), point32_set(width, 0), ColorRef(pen.color))));
    SelectInPlaceOf(penHandle_, old);
}

void TEmfCanvas::SelectNewBrush(const TBrush& brush) {
    if (!handles_)
        return;
    const std::uint32_t old = brushHandle_;
    Append(createbrushindirect_set(
        &brushHandle_, EmfHandles(handles_),
        logbrush_set(brush.style == TBrushStyle::Solid ? U_BS_SOLID : U_BS_NULL,
                     ColorRef(brush.color), 0)));
    SelectInPlaceOf(brushHandle_, old);
}

void TEmfCanvas::SelectNewFont(const TFontSpec& font) {
    if (!handles_)
        return;
    std::uint16_t face[U_LF_FACESIZE] = {};
    std::size_t n = 0;
    for (char c : font.face) {
        // Stops one short of the array, whose zero filling then serves as the terminator.
        if (n + 1 >= U_LF_FACESIZE)
            break;
        face[n++] = static_cast<unsigned char>(c);
    }
    // A negative height asks for the character height rather than the cell height, which includes
    // internal leading. The escapement is also given as the orientation, so the letters turn
    // together with their baseline.
    const U_LOGFONT logFont =
        logfont_set(-FontSize(), 0, font.escapement, font.escapement, U_FW_NORMAL, 0, 0, 0,
                    U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
                    PitchAndFamily(StandardFont()), face);
    const std::uint32_t old = fontHandle_;
    Append(extcreatefontindirectw_set(&fontHandle_, EmfHandles(handles_),
                                      reinterpret_cast<const char*>(&logFont), nullptr));
    SelectInPlaceOf(fontHandle_, old);
}

// Selects the object just made and deletes the one it replaces.
void TEmfCanvas::SelectInPlaceOf(std::uint32_t made, std::uint32_t old) {
    // The new object is selected before the old one is deleted, because an object must not be
    // deleted while it is selected.
    Append(selectobject_set(made, EmfHandles(handles_)));
    // Zero means that nothing was made before, so there is only a default object to replace.
    // Deleting the others frees their table entries for reuse, which keeps the table small however
    // often the pen changes.
    if (old != 0) {
        std::uint32_t gone = old;
        Append(deleteobject_set(&gone, EmfHandles(handles_)));
    }
}

void TEmfCanvas::SetTextColor(TColor color) {
    Append(U_EMRSETTEXTCOLOR_set(ColorRef(color)));
}

void TEmfCanvas::RecordLine(TDevPoint from, TDevPoint to) {
    // The line record holds only its end and starts from the current position, so the move must
    // come directly before it.
    Append(U_EMRMOVETOEX_set(point32_set(from.x, from.y)));
    Append(U_EMRLINETO_set(point32_set(to.x, to.y)));
}

void TEmfCanvas::RecordPolyline(const TDevPoint* points, std::size_t count) {
    RecordPoints(points, count, false);
}

void TEmfCanvas::RecordPolygon(const TDevPoint* points, std::size_t count) {
    RecordPoints(points, count, true);
}

// Points in 16 bits where they fit, else in 32.
void TEmfCanvas::RecordPoints(const TDevPoint* points, std::size_t count, bool closed) {
    const U_RECTL bounds = BoundsOf(points, count);
    const auto n = static_cast<std::uint32_t>(count);
    // The short form takes 4 bytes a point instead of 8: a line of 1000 points needs about 4000
    // bytes rather than 8000. A single point at x = 40000 puts the whole shape into the long form.
    if (Fits16(points, count)) {
        std::vector<U_POINT16> p(count);
        for (std::size_t i = 0; i < count; ++i)
            p[i] = point16_set(static_cast<std::int16_t>(points[i].x),
                               static_cast<std::int16_t>(points[i].y));
        Append(closed ? U_EMRPOLYGON16_set(bounds, n, p.data())
                      : U_EMRPOLYLINE16_set(bounds, n, p.data()));
    } else {
        std::vector<U_POINTL> p(count);
        for (std::size_t i = 0; i < count; ++i)
            p[i] = point32_set(points[i].x, points[i].y);
        Append(closed ? U_EMRPOLYGON_set(bounds, n, p.data())
                      : U_EMRPOLYLINE_set(bounds, n, p.data()));
    }
}

void TEmfCanvas::RecordEllipse(const TDevRect& r) {
    Append(U_EMRELLIPSE_set(U_RECTL{r.left, r.top, r.right, r.bottom}));
}

void TEmfCanvas::RecordPie(const TDevRect& r, TDevPoint a, TDevPoint b) {
    Append(U_EMRPIE_set(U_RECTL{r.left, r.top, r.right, r.bottom}, point32_set(a.x, a.y),
                        point32_set(b.x, b.y)));
}

void TEmfCanvas::RecordText(TDevPoint at, std::u16string_view text, const std::string& winAnsi) {
    // Character advances from the same widths the text was measured with.
    const int size = FontSize();
    // The table starts at character code 32 and gives widths in thousandths of the font size.
    const unsigned short* widths = MetricsOf(StandardFont()).widths;
    std::vector<std::uint32_t> dx(text.size());
    std::vector<std::uint16_t> chars(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chars[i] = text[i];
        // winAnsi runs parallel to text, one byte for each UTF-16 unit, so both must have the same
        // length. It serves only to look up the width; the character recorded comes from text.
        const unsigned char code = static_cast<unsigned char>(winAnsi[i]);
        // A width of 556 at size 20 gives 11.12, rounded to an advance of 11. Control codes below
        // 32 are not in the table and advance by 0.
        dx[i] = code >= 32
                    ? static_cast<std::uint32_t>(std::lround(widths[code - 32] * size / 1000.0))
                    : 0;
    }
    // The 2 is the number of bytes per character. The rectangle whose right and bottom are -1 is
    // empty, as the text is neither clipped nor given a background.
    char* emrText = emrtext_set(point32_set(at.x, at.y), static_cast<U_NUM_STR>(chars.size()), 2,
                                chars.data(), U_ETO_NONE, U_RECTL{0, 0, -1, -1}, dx.data());
    if (!emrText) {
        failed_ = true;
        return;
    }
    Append(U_EMREXTTEXTOUTW_set(U_RECTL{0, 0, -1, -1}, U_GM_COMPATIBLE, 1.0f, 1.0f,
                                reinterpret_cast<PU_EMRTEXT>(emrText)));
    // This block is not a record and Append does not take it over, so it is freed separately,
    // after the text record has been built from it.
    std::free(emrText);
}

bool TEmfCanvas::Finish(std::string& error) {
    EMFTRACK* track = Emf(track_);
    if (!track) {
        error = "cannot create the metafile";
        return false;
    }
    // The end record goes through Append too, so a failure here is seen in failed_ by the next
    // line.
    Append(U_EMREOF_set(0, nullptr, track));
    // After a failure emf_finish is skipped, which also covers a handle table that was never
    // created.
    const bool written = !failed_ && emf_finish(track, EmfHandles(handles_)) == 0;
    return Commit(written, error);
}

// ---------------------------------------------------------------------------------------------

namespace {

WMFTRACK* Wmf(void* track) {
    return static_cast<WMFTRACK*>(track);
}
WMFHANDLES* WmfHandles(void* handles) {
    return static_cast<WMFHANDLES*>(handles);
}

} // namespace

TWmfCanvas::TWmfCanvas(const std::string& path, const TMetafileFrame& frame)
    : TMetafileCanvas(path) {
    WMFTRACK* track = nullptr;
    WMFHANDLES* handles = nullptr;
    if (temporary_.empty() || wmf_start(temporary_.c_str(), Chunk, Chunk, &track) != 0)
        return;
    track_ = track;
    if (wmf_htable_create(128, 128, &handles) != 0) {
        failed_ = true;
        return;
    }
    handles_ = handles;
    const int largest = std::max(frame.deviceWidth, frame.deviceHeight);
    // Coordinates in this format have 16 bits, so large drawings are divided by a whole number
    // that brings them below 32000. A largest side of 800 gives 1, 32000 gives 2, and 70000 gives
    // 3, which makes it 23333.
    divisor_ = std::max(1, (largest + 32000) / 32000);
    // Pixels per inch of the reference screen, in the scaled units.
    const double perInch = frame.screenWidthMm > 0
                               ? frame.screenWidthPixels * 25.4 / frame.screenWidthMm / divisor_
                               : 96.0 / divisor_;
    // The header wants inches, and an inch has 2540 hundredths of a millimetre: a frame width of
    // 25400 becomes 10.
    U_PAIRF size{static_cast<float>(frame.frameWidth / 2540.0),
                 static_cast<float>(frame.frameHeight / 2540.0)};
    // The units per inch are an integer of at least 1, even where a large divisor would round them
    // to 0. A screen of 1920 pixels over 508 mm has 96, or 48 with divisor 2.
    char* header =
        U_WMRHEADER_set(&size, static_cast<unsigned>(std::max(1L, std::lround(perInch))));
    // The header has an append call of its own and must precede all other records.
    if (!header || wmf_header_append(reinterpret_cast<U_METARECORD*>(header), track, U_REC_FREE)) {
        failed_ = true;
        return;
    }
    // In this mode the window origin and extent define the coordinate range, and the player
    // stretches it to the size it wants. The extent uses the same divisor as the points, so the
    // proportions hold.
    Append(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    Append(U_WMRSETWINDOWORG_set(point16_set(0, 0)));
    Append(
        U_WMRSETWINDOWEXT_set(point16_set(Scaled(frame.deviceWidth), Scaled(frame.deviceHeight))));
    Append(U_WMRSETBKMODE_set(U_TRANSPARENT));
    Append(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
    Append(U_WMRSETTEXTALIGN_set(U_TA_BASELINE));
}

TWmfCanvas::~TWmfCanvas() {
    WMFTRACK* track = Wmf(track_);
    WMFHANDLES* handles = WmfHandles(handles_);
    if (track) {
        // As in the enhanced canvas, a file that Finish did not close is closed here, before the
        // base class removes it.
        if (track->fp) {
            std::fclose(track->fp);
            track->fp = nullptr;
        }
        wmf_free(&track);
    }
    if (handles)
        wmf_htable_free(&handles);
}

std::int16_t TWmfCanvas::Scaled(int value) const {
    // Rounds to the nearest unit: with divisor 3, 100 becomes 33. Values that are still too large
    // stop at the limit instead of wrapping round to the opposite side of the picture.
    const long scaled = std::lround(static_cast<double>(value) / divisor_);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768L, 32767L));
}

void TWmfCanvas::Append(char* record) {
    if (!record) {
        failed_ = true;
        return;
    }
    // Ownership works as in TEmfCanvas::Append: the caller never frees a record it has passed in.
    if (failed_ || !track_) {
        std::free(record);
        return;
    }
    if (wmf_append(reinterpret_cast<U_METARECORD*>(record), Wmf(track_), U_REC_FREE) != 0)
        failed_ = true;
}

void TWmfCanvas::SelectNewPen(const TPen& pen) {
    if (!handles_)
        return;
    const std::uint32_t old = penHandle_;
    // A pen wider than one pixel keeps at least width 1 after scaling: width 2 with divisor 5
    // would otherwise round to 0 and turn into a hairline.
    const int width = pen.width > 1 ? std::max<int>(1, Scaled(pen.width)) : 0;
    Append(
        wcreatepenindirect_set(&penHandle_, WmfHandles(handles_),
                               U_PEN_set(static_cast<std::uint16_t>(PenStyleCode(pen.style)),
                                         static_cast<std::uint16_t>(width), ColorRef(pen.color))));
    SelectInPlaceOf(penHandle_, old);
}

void TWmfCanvas::SelectNewBrush(const TBrush& brush) {
    if (!handles_)
        return;
    const std::uint32_t old = brushHandle_;
    Append(wcreatebrushindirect_set(
        &brushHandle_, WmfHandles(handles_),
        U_WLOGBRUSH_set(brush.style == TBrushStyle::Solid ? U_BS_SOLID : U_BS_NULL,
                        ColorRef(brush.color), 0)));
    SelectInPlaceOf(brushHandle_, old);
}

void TWmfCanvas::SelectNewFont(const TFontSpec& font) {
    if (!handles_)
        return;
    // The face name field has 32 bytes, one of them for the terminator.
    std::string face = font.face.substr(0, 31);
    // The size is kept at 1 or more after scaling, because a height of 0 would select a default
    // height.
    U_FONT* made = U_FONT_set(static_cast<std::int16_t>(-std::max<int>(1, Scaled(FontSize()))), 0,
                              static_cast<std::int16_t>(font.escapement),
                              static_cast<std::int16_t>(font.escapement), U_FW_NORMAL, 0, 0, 0,
                              U_ANSI_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS,
                              U_DEFAULT_QUALITY, PitchAndFamily(StandardFont()), face.data());
    if (!made) {
        failed_ = true;
        return;
    }
    const std::uint32_t old = fontHandle_;
    Append(wcreatefontindirect_set(&fontHandle_, WmfHandles(handles_), made));
    // made only describes the font and is not a record, so Append does not free it. The create
    // record has been built from it by now.
    std::free(made);
    SelectInPlaceOf(fontHandle_, old);
}

// Selects the object just made and deletes the one it replaces.
void TWmfCanvas::SelectInPlaceOf(std::uint32_t made, std::uint32_t old) {
    // The order matters as in the enhanced canvas: select the new object first, then delete the
    // old one, which is no longer in use.
    Append(wselectobject_set(made, WmfHandles(handles_)));
    if (old != 0) {
        std::uint32_t gone = old;
        Append(wdeleteobject_set(&gone, WmfHandles(handles_)));
    }
}

void TWmfCanvas::SetTextColor(TColor color) {
    Append(U_WMRSETTEXTCOLOR_set(ColorRef(color)));
}

void TWmfCanvas::RecordLine(TDevPoint from, TDevPoint to) {
    Append(U_WMRMOVETO_set(point16_set(Scaled(from.x), Scaled(from.y))));
    Append(U_WMRLINETO_set(point16_set(Scaled(to.x), Scaled(to.y))));
}

void TWmfCanvas::RecordPolyline(const TDevPoint* points, std::size_t n) {
    // A record holds at most 32767 points; longer lines go on in the next record.
    for (std::size_t start = 0; start + 1 < n; start += 32766) {
        // Each record starts at the last point of the one before, so no gap appears between them:
        // 40000 points give a record of 32767 and one of 7234 starting at index 32766. The loop
        // condition avoids a final record with a single point.
        const std::size_t m = std::min<std::size_t>(n - start, 32767);
        std::vector<U_POINT16> p(m);
        for (std::size_t i = 0; i < m; ++i)
            p[i] = point16_set(Scaled(points[start + i].x), Scaled(points[start + i].y));
        Append(U_WMRPOLYLINE_set(static_cast<std::uint16_t>(m), p.data()));
    }
}

void TWmfCanvas::RecordPolygon(const TDevPoint* points, std::size_t count) {
    // Unlike a line, a polygon cannot go on in a second record, as each record is closed and
    // filled by itself. Only the first 32767 points are recorded.
    const std::size_t m = std::min<std::size_t>(count, 32767);
    std::vector<U_POINT16> p(m);
    for (std::size_t i = 0; i < m; ++i)
        p[i] = point16_set(Scaled(points[i].x), Scaled(points[i].y));
    Append(U_WMRPOLYGON_set(static_cast<std::uint16_t>(m), p.data()));
}

void TWmfCanvas::RecordEllipse(const TDevRect& r) {
    Append(U_WMRELLIPSE_set(
        U_RECT16{Scaled(r.left), Scaled(r.top), Scaled(r.right), Scaled(r.bottom)}));
}

void TWmfCanvas::RecordPie(const TDevRect& r, TDevPoint a, TDevPoint b) {
    // Here the two radial points come before the rectangle, the reverse of the enhanced record.
    Append(
        U_WMRPIE_set(point16_set(Scaled(a.x), Scaled(a.y)), point16_set(Scaled(b.x), Scaled(b.y)),
                     U_RECT16{Scaled(r.left), Scaled(r.top), Scaled(r.right), Scaled(r.bottom)}));
}

void TWmfCanvas::RecordText(TDevPoint at, std::u16string_view, const std::string& winAnsi) {
    // The record holds 8-bit text, so the UTF-16 form is not used. The length is cut to fit the
    // record's 16-bit count. No advances are stored, so the spacing follows the font the player
    // selects.
    std::string text = winAnsi.substr(0, 32000);
    Append(U_WMRTEXTOUT_set(point16_set(Scaled(at.x), Scaled(at.y)), text.data()));
}

bool TWmfCanvas::Finish(std::string& error) {
    WMFTRACK* track = Wmf(track_);
    if (!track) {
        error = "cannot create the metafile";
        return false;
    }
    Append(U_WMREOF_set());
    // Evaluated after the end record has been appended, so that its failure also keeps the target
    // from being replaced.
    const bool written = !failed_ && wmf_finish(track) == 0;
    return Commit(written, error);
}
