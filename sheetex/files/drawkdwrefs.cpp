// External references, the DWG conversion, the incompleteness mark, the clipboard paste and the
// small look-ups that packaging and the register use.

#include "drawkdw.h"

#include "DwgConverter.h"
#include "fileutils.h"
#include "kdwformat.h"
#include "messages.h"
#include "modelpar.h"
#include "stringutils.h"
#include "winpath.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Merges the drawings a KDW drawing refers to, and holds smaller helpers that share its header
// reader and list parsing. ReadXRefs takes the ".xrf" list line by line, LocateXRef turns each
// path into an existing file, and the extension then picks the KDW, DXF or DWG reader. ReadDwg
// first converts to a temporary DXF file. The merged entities land in the same Entities list and
// are moved into place afterwards. A reference that cannot be found sets Incomplete and reading
// goes on, while a broken list ends in a message and a false result.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The ".xrf" list of a drawing: the first ".kdw" (any case) replaced by ".xrf", found ignoring
// letter case. Empty when the path holds no ".kdw".
std::string XRefListPath(const std::string& drawingPath) {
    // PosNoCase counts from 1 and gives 0 for no match, hence the "pos - 1" below: for "a.kdw" it
    // gives 2, and the four characters from index 1 become ".xrf".
    int pos = PosNoCase(".kdw", drawingPath);
    if (pos == 0)
        return {};
    std::string path = drawingPath;
    path.replace(static_cast<size_t>(pos - 1), 4, ".xrf");
    if (auto found = FindFile(path))
        return *found;
    // The path is returned even when no such file exists, so callers check with FindFile before
    // opening it.
    return path;
}

bool HasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// A referenced path made absolute: one that begins with "." or holds no separator is taken
// against the folder of the ".xrf" file.
std::string AbsoluteXRefPath(const std::string& xrfPath, const std::string& path) {
    // A backslash anywhere or a leading "/" makes a path count as complete, unless it begins with
    // ".". So "..\a.kdw" and "sub/a.kdw" are joined to the list's folder, while "C:\p\a.kdw" stays
    // as it is.
    bool relative = (!path.empty() && path.front() == '.') ||
                    (path.find('\\') == std::string::npos && (path.empty() || path.front() != '/'));
    if (relative)
        return ExtractFilePath(xrfPath) + path;
    return path;
}

// The existing file a path names; a Windows drive path never names a file here.
std::optional<std::string> ExistingFile(const std::string& path) {
    if (path.empty() || HasDriveLetter(path))
        return std::nullopt;
    return FindFile(path);
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && SameTextNoCase(text.substr(0, head.size()), head);
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           SameTextNoCase(text.substr(text.size() - tail.size()), tail);
}

std::string ProgramFolder() {
    std::error_code ec;
    // This link names the running executable on Linux. If it cannot be read the result is empty,
    // and a file name appended to it stays bare.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string() + "/";
}

// One ".xrf" line: name, insertion point, scales, rotation and file.
struct TXRefLine {
    std::string name;
    std::string path;
    double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0;
};

bool ParseXRefLine(std::string_view line, const std::string& xrfPath, TXRefLine& ref) {
    std::vector<std::string> fields = SplitFields(line);
    // Fields are numbered from 0, and the file is field 8, so a shorter line is no reference.
    // Fields 3 and 6 are not used. A number that cannot be converted raises EConvertError, which
    // ReadXRefs catches around its whole loop.
    if (fields.size() < 9)
        return false;
    ref.name = Unquote(fields[0]);
    ref.path = AbsoluteXRefPath(xrfPath, Unquote(fields[8]));
    ref.x = ParseDouble(fields[1]);
    ref.y = ParseDouble(fields[2]);
    ref.xScale = ParseDouble(fields[4]);
    ref.yScale = ParseDouble(fields[5]);
    ref.rotation = ParseDouble(fields[7]);
    return true;
}

} // namespace

namespace {

std::string Normal(const std::string& path) {
    // This works on the text alone: "a/b/../c" becomes "a/c" without looking at the disk.
    return fs::path(path).lexically_normal().string();
}

} // namespace

bool TKDWDrawing::LocateXRef(std::string& path) const {
    const std::string& model = ModPar().ModelFolder;
    std::string normal = NormaliseSeparators(path);
    // With no model folder set this is false, and only the path itself is tried.
    bool outsideModel = !model.empty() && !StartsWithNoCase(normal, NormaliseSeparators(model));
    // A file from outside the model may have a copy in the model's "xrf" folder, stored under its
    // flattened path. PreferModelXRefs decides only whether that copy is tried before or after the
    // original place; path changes only on success.
    std::string flat = outsideModel ? model + "\\xrf\\" + FlattenPath(path) : std::string();
    if (PreferModelXRefs && outsideModel) {
        if (auto found = FindFile(flat)) {
            path = Normal(*found);
            return true;
        }
    }
    if (auto found = ExistingFile(path)) {
        path = Normal(*found);
        return true;
    }
    if (!PreferModelXRefs && outsideModel) {
        if (auto found = FindFile(flat)) {
            path = Normal(*found);
            return true;
        }
    }
    return false;
}

bool TKDWDrawing::ReadXRefs(const std::string& drawingPath, bool isBase) {
    if (IsCompanionPath(drawingPath))
        return true;
    std::string xrf = XRefListPath(drawingPath);
    // Having no list is normal and counts as success.
    if (xrf.empty() || !FindFile(xrf))
        return true;

    // Reading a reference changes what belongs to the drawing itself; keep those.
    std::string savedName = Name;
    std::string savedBase = BaseDrawingPath;
    TPoint2 savedRevision = RevisionPos;
    bool result = true;
    try {
        TKdwLineReader file;
        if (!file.OpenFile(xrf))
            throw EKdwReadError("cannot open");
        std::string_view line;
        std::string text;
        while (file.ReadLine(line)) {
            TXRefLine ref;
            if (!ParseXRefLine(line, xrf, ref))
                continue;
            std::string path = ref.path;
            bool loaded = false;
            if (!LocateXRef(path)) {
                // The loop carries on with the next reference. One that belongs to the drawing
                // itself is still registered below, with loaded false.
                Incomplete = true;
            } else {
                TDLIterator<TDrawObj> added(Entities);
                // The iterator is parked on the last entity present before the read, so that what
                // the reader appends comes after it.
                added.ToLast();
                // A reference named A gets the layer prefix "$A|", which keeps its layers apart
                // from those of the drawing. References of a base drawing get no prefix and are
                // not registered.
                if (!isBase)
                    LayerPrefix = "$" + ref.name + "|";
                if (EndsWithNoCase(path, ".kdw")) {
                    loaded = ReadKdwFile(path);
                } else if (EndsWithNoCase(path, ".dxf")) {
                    loaded = ReadDxfFile(path);
                } else {
                    loaded = ReadDwg(path);
                }
                // Steps past the entity that was last before the read. The loop then places only
                // the new ones, using the scales, rotation and insertion point of the list line.
                added.Next();
                while (!added.AtEnd())
                    added.Next()->Transform({0.0, 0.0}, {ref.x, ref.y}, ref.xScale, ref.yScale,
                                            ref.rotation);
            }
            if (!isBase)
                AddXRef(ref.name, path, loaded);
            LayerPrefix.clear();
        }
        if (file.Failed())
            throw EKdwReadError("read error");
    } catch (const EKdwReadError&) {
        result = false;
    } catch (const EConvertError&) {
        result = false; // a number field of a list line that is not a number
    } catch (const EFOpenError&) {
        result = false; // a DXF reference that cannot be opened
    }
    // Entities merged before the failure are not taken out again.
    if (!result)
        Messages().Message("Cannot load file " + Quoted(xrf), "");
    // An exception skips the clearing inside the loop, so the prefix is cleared here too.
    // Otherwise it would carry over to layers made later.
    LayerPrefix.clear();
    Name = savedName;
    BaseDrawingPath = savedBase;
    RevisionPos = savedRevision;
    return result;
}

int TKDWDrawing::ReadAcadVersion() {
    if (AcadVersion != -1)
        return AcadVersion;
    // The default is stored before the search, so a failed search also counts as done and is not
    // repeated by the next call.
    AcadVersion = 202;
    std::optional<std::string> cfg = FindFile(ProgramFolder() + "acad.cfg");
    if (!cfg) {
        if (const char* root = std::getenv("QUARRIK"); root && *root)
            cfg = FindFile(std::string(root) + "\\cad3d\\drawing\\acad.cfg");
    }
    if (!cfg)
        return AcadVersion;
    TKdwLineReader file;
    std::string_view line;
    int version = 0;
    // Only the first line counts, and only from 201 to 208. A line holding "209" leaves the
    // default 202.
    if (file.OpenFile(*cfg) && file.ReadLine(line) && TryParseInt(line, version) &&
        version >= 201 && version <= 208)
        AcadVersion = version;
    return AcadVersion;
}

bool TKDWDrawing::ReadDwg(const std::string& path) {
    const TDwgConverter& converter = DwgConverter();
    if (!converter.Loaded()) {
        Incomplete = true;
        return false;
    }
    int version = ReadAcadVersion();
    std::string target = TempFolder + "xref.dxf";
    if (converter.ConvertDwgFile(path, target, version)) {
        // The DXF file is only an intermediate step and is removed whether or not the reader
        // accepted it. The error code keeps a failed removal from throwing.
        bool read = ReadDxfFile(target);
        std::error_code ec;
        fs::remove(target, ec);
        return read;
    }
    std::string error = converter.GetLastConvertError();
    if (!error.empty())
        Messages().Message(error, "");
    Incomplete = true;
    return false;
}

void TKDWDrawing::AddIncompleteMark() {
    static const std::string mark = "DRAWING INCOMPLETE";
    ComputeExtents();
    double dx = ExtMax.x - ExtMin.x;
    double dy = ExtMax.y - ExtMin.y;
    double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    // The text runs along the diagonal, with 0.9375 of its height allowed per character. Extents
    // of 300 by 400 give a diagonal of 500, an angle of about 53.1 degrees and, for 18 characters,
    // a height of 500 / 16.875, about 29.6.
    double height = std::hypot(dx, dy) / (static_cast<double>(mark.size()) * 0.9375);
    TLayerDef* layer = Layers.Count() > 0 ? Layers[0] : AddLayer(LayerPrefix + "0", 4, 0.001, 1);
    TBlockDef* block = CurrentBlock;
    // With a current block set, the text could end up in that block instead of the drawing, so it
    // is cleared for the call and put back. Current is not restored and keeps the red attributes.
    CurrentBlock = nullptr;
    Current = {layer, RGBColor(255, 0, 0), 1, 0.001};
    AddText({ExtMin.x + ReadOffset.x, ExtMin.y + ReadOffset.y}, mark, height, angle);
    CurrentBlock = block;
}

void TKDWDrawing::PasteFromText(const std::string& text) {
    std::string path = TempFolder + "sheetex.tmp";
    {
        // The line reader works on files, so the text goes through a temporary one. The inner
        // scopes close the writing stream before the file is read, and the reader before the file
        // is removed.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    {
        TKdwLineReader file;
        bool valid = false;
        if (file.OpenFile(path)) {
            THeader header = ReadHeader(file);
            valid = header.valid;
            if (valid) {
                ReadEntitySection(file, header.firstCode, true);
                TPoint2 low, high;
                BoundsOf(Selection, low, high);
                // Moves the pasted entities so that their lower left corner meets that of the
                // drawing: a selection starting at (50, 20) in a drawing starting at (0, 0) moves
                // by (-50, -20).
                MoveSelection({ExtMin.x - low.x, ExtMin.y - low.y});
            }
        }
        if (!valid)
            Messages().Message("Clipboard does not contain an KDW drawing !", "");
    }
    std::error_code ec;
    fs::remove(path, ec);
}

std::string TKDWDrawing::GetBaseDrawingName(const std::string& path) {
    auto found = FindFile(path);
    TKdwLineReader file;
    if (!found || !file.OpenFile(*found)) {
        Messages().Message("Cannot read base drawing for file " + Quoted(path), "");
        return {};
    }
    // An empty name comes back without a message here if the header gives none; the message above
    // is for a file that cannot be found or opened.
    return ReadHeader(file).baseName;
}

bool TKDWDrawing::HasKdwHeader(const std::string& path) {
    auto found = FindFile(path);
    TKdwLineReader file;
    return found && file.OpenFile(*found) && ReadHeader(file).valid;
}

int TKDWDrawing::ReadXRefList(const std::string& path, std::vector<std::string>& list) {
    list.clear();
    if (IsCompanionPath(path))
        return 0;
    std::string xrf = XRefListPath(path);
    if (xrf.empty() || !FindFile(xrf))
        return 0;
    try {
        TKdwLineReader file;
        if (!file.OpenFile(xrf))
            throw EKdwReadError("cannot open");
        std::string_view line;
        while (file.ReadLine(line)) {
            std::vector<std::string> fields = SplitFields(line);
            // The number fields are not parsed and the files are not looked for, so the list can
            // name references that ReadXRefs would fail to load.
            if (fields.size() >= 9)
                list.push_back(AbsoluteXRefPath(xrf, Unquote(fields[8])));
        }
        if (file.Failed())
            throw EKdwReadError("read error");
    } catch (const EKdwReadError&) {
        // Paths gathered before a read error stay in the list and are counted in the result.
        Messages().Message("Cannot load file " + Quoted(xrf), "");
    }
    return static_cast<int>(list.size());
}
