/*
 * Fills a view's settings in layers: the member defaults, then the machine values, then the
 * user's. A value that is absent or does not parse leaves the layer below untouched, so in Load
 * the machine calls must come before the user ones. Stored records have no such fallback and are
 * copied field by field. Colours are held as COLORREF, and only the machine's need converting on
 * the way in.
 */
#include "kelviewsettings.h"

#include <QSettings>

#include "kelviewparams.h"

namespace {

// An integer value of the machine file, or nothing when absent or of another type.
bool MachineValue(const QSettings* machine, const char* name, std::uint32_t& value) {
    if (machine == nullptr)
        return false;
    const QVariant v = machine->value(QStringLiteral("3D Environment/") + QLatin1String(name));
    if (!v.isValid())
        return false;
    bool ok = false;
    // Base 0 lets the prefix decide: "0x1E" and "30" both give 30, but a leading zero means octal,
    // so "010" gives 8. The 64-bit result lets the check below refuse values over 32 bits instead
    // of cutting them short.
    const qulonglong n = v.toString().trimmed().toULongLong(&ok, 0);
    if (!ok || n > 0xFFFFFFFFull)
        return false;
    value = static_cast<std::uint32_t>(n);
    return true;
}

// 0x00RRGGBB to COLORREF: the lowest and the third byte exchanged.
std::uint32_t SwapRedBlue(std::uint32_t c) {
    // 0x00141EB4 becomes 0x00B41E14, which is KelRgb(20, 30, 180); the second and top bytes stay.
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

void MachineColour(const QSettings* machine, const char* name, std::uint32_t& colour) {
    std::uint32_t v = 0;
    if (MachineValue(machine, name, v))
        colour = SwapRedBlue(v);
}

void UserColour(const QSettings* user, const char* name, std::uint32_t& colour) {
    if (user == nullptr)
        return;
    bool ok = false;
    const qulonglong v =
        user->value(QLatin1String(kelsettings::kSection) + '/' + QLatin1String(name))
            .toULongLong(&ok);
    // Stored as COLORREF already, so the bytes are not exchanged as in MachineColour.
    if (ok && v <= 0xFFFFFFFFull)
        colour = static_cast<std::uint32_t>(v);
}

void UserFlag(const QSettings* user, const char* name, bool& flag) {
    if (user == nullptr)
        return;
    bool ok = false;
    const int v =
        user->value(QLatin1String(kelsettings::kSection) + '/' + QLatin1String(name)).toInt(&ok);
    if (ok)
        flag = v != 0;
}

} // namespace

void KelViewSettings::Load(const QSettings* machine, const QSettings* user) {
    using namespace kelsettings;
    MachineColour(machine, kSolidBackground, background);
    std::uint32_t gradedValue = 0;
    // Only exactly 1 turns grading on here and any other number turns it off, whereas UserFlag
    // takes any non-zero value as on.
    if (MachineValue(machine, kGraded, gradedValue))
        graded = gradedValue == 1;
    MachineColour(machine, kGradedTop, gradedTop);
    MachineColour(machine, kGradedBottom, gradedBottom);

    UserColour(user, kSolidBackground, background);
    UserFlag(user, kGraded, graded);
    UserColour(user, kGradedTop, gradedTop);
    UserColour(user, kGradedBottom, gradedBottom);
    UserColour(user, kAxisColour, axisColour);
    UserColour(user, kHighlightColour, highlightColour);
    UserColour(user, kEdgeColour, edgeColour);
    UserColour(user, kClashColour, clashColour);
    UserFlag(user, kGround, ground);
    UserColour(user, kGroundColour, groundColour);
}

// The highlight colour, clash switch, transparency and X-ray are not taken from the record and
// keep their current values.
void KelViewSettings::TakeRecord(const KelViewParams& r) {
    background = r.backgroundColour;
    graded = r.graded;
    gradedTop = r.gradedTopColour;
    gradedBottom = r.gradedBottomColour;
    axis = r.axisShown;
    axisColour = r.axisColour;
    edgeColour = r.edgeColour;
    clashColour = r.clashColour;
    ground = r.groundShown;
    groundColour = r.groundColour;
}

// Mirrors TakeRecord: a setting added to only one of the two would be lost between saving and
// loading.
void KelViewSettings::StoreRecord(KelViewParams& r) const {
    r.backgroundColour = background;
    r.graded = graded;
    r.gradedTopColour = gradedTop;
    r.gradedBottomColour = gradedBottom;
    r.axisShown = axis;
    r.axisColour = axisColour;
    r.edgeColour = edgeColour;
    r.clashColour = clashColour;
    r.groundShown = ground;
    r.groundColour = groundColour;
}

void KelColourFloats(std::uint32_t c, float rgb[3]) {
    // 0x00B41E14 gives about 0.078, 0.118 and 0.706; the top byte is ignored.
    rgb[0] = float(c & 0xFF) / 255.0f;
    rgb[1] = float((c >> 8) & 0xFF) / 255.0f;
    rgb[2] = float((c >> 16) & 0xFF) / 255.0f;
}
