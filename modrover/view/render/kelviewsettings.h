#pragma once
// A view's display settings: colours (COLORREF, red in the low byte) and switches, with their
// defaults, the machine-wide values, the user's profile and the stored view records.

#include <cstdint>

class KelViewParams;
class QSettings;

constexpr std::uint32_t KelRgb(int r, int g, int b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}

struct KelViewSettings {
    std::uint32_t background = KelRgb(20, 30, 180);
    bool graded = false;
    std::uint32_t gradedTop = KelRgb(20, 30, 180);
    std::uint32_t gradedBottom = KelRgb(20, 30, 180);
    bool axis = true;
    std::uint32_t axisColour = KelRgb(255, 0, 0);
    std::uint32_t highlightColour = KelRgb(255, 255, 255);
    std::uint32_t edgeColour = KelRgb(128, 128, 128);
    bool clashes = true;
    std::uint32_t clashColour = KelRgb(255, 0, 0);
    bool ground = false;
    std::uint32_t groundColour = KelRgb(50, 200, 50);
    float memberTransparency = 1.0f;
    // X-ray: every body but the highlighted ones (the selection) is drawn faint.
    bool xray = false;

    // The values a new view starts with: the machine-wide "3D Environment" values (colours there
    // are 0x00RRGGBB), then the user's "Settings" section, which wins. Either may be null.
    void Load(const QSettings* machine, const QSettings* user);
    // Takes over the colours and switches of a stored view record.
    void TakeRecord(const KelViewParams& record);
    // Writes them into a record.
    void StoreRecord(KelViewParams& record) const;
};

// Each byte / 255.
void KelColourFloats(std::uint32_t colour, float rgb[3]);

// The profile names written when a setting changes.
namespace kelsettings {
inline constexpr const char* kSection = "Settings";
inline constexpr const char* kSolidBackground = "SolidBackgroundColor";
inline constexpr const char* kGraded = "GradientFillEnabled";
inline constexpr const char* kGradedTop = "GradTopBackgroundColor";
inline constexpr const char* kGradedBottom = "GradBottomBackgroundColor";
inline constexpr const char* kAxisColour = "AxisColor";
inline constexpr const char* kHighlightColour = "HighlightColor";
inline constexpr const char* kEdgeColour = "EdgeColor";
inline constexpr const char* kClashColour = "ClashColor";
inline constexpr const char* kGround = "GroundPlane";
inline constexpr const char* kGroundColour = "GroundColor";
} // namespace kelsettings
