#pragma once
// The colour map: 256 indexed colours and their names, loaded from the colour map file.

#include <array>
#include <cstdint>
#include <string>

// A colour is R + 256 G + 65536 B.
using TColor = std::uint32_t;

constexpr TColor RGBColor(int red, int green, int blue) {
    return static_cast<TColor>(red) + 256u * static_cast<TColor>(green) +
           65536u * static_cast<TColor>(blue);
}

class TColorMap {
public:
    static constexpr int Size = 256;

    // Every colour black, names "0" to "255", highest index 0.
    TColorMap();

    void SetColor(int index, int red, int green, int blue);
    TColor IndexToColor(int index) const;
    std::string GetColorName(int index) const;
    // The lowest index holding exactly that colour, or -1.
    int ColorToIndex(TColor color) const;
    int HighestIndex() const { return highest_; }

    // Reads the first existing of: the name itself, the program folder + the file-name part,
    // the program folder + "../cad3d/colormap/" + the file-name part. A missing file leaves the
    // map unchanged.
    void LoadFromFile(const std::string& fileName);

    // The folder searched after the name itself; defaults to the running program's folder.
    void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }
    const std::string& ProgramFolder() const { return programFolder_; }

    // Reads colour lines from text (the content of a colour map file).
    void LoadFromText(const std::string& text);

private:
    std::array<TColor, Size> colors_{};
    std::array<std::string, Size> names_;
    int highest_ = 0;
    std::string programFolder_;
};
