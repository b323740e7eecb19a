#include "kelscenegeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

#include "kelglsolid.h"
#include "modeldoc.h"
#include "primitivesink.h"

namespace {

// One solid's tessellation as it is made: its own vertices, and indices counting from them.
struct SolidScratch {
    std::vector<float> positions; // x, y, z per vertex
    std::vector<std::int16_t> normals;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> lines;
    std::uint32_t faceVertexCount = 0;

    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(positions.size() / 3); }
    void Clear() {
        positions.clear();
        normals.clear();
        triangles.clear();
        lines.clear();
        faceVertexCount = 0;
    }
};

std::int16_t Packed(double c) {
    return static_cast<std::int16_t>(std::lround(std::clamp(c, -1.0, 1.0) * 32767.0));
}

// Turns immediate-mode primitives into indexed triangles and line pairs. Vertices of one
// primitive are shared by its triangles (strips and fans) or its lines (strips and loops). Edges
// are drawn unlit, so an edge point where one of the solid's face vertices lies takes that vertex
// instead of a new one.
class IndexingSink : public KelPrimitiveSink {
public:
    explicit IndexingSink(SolidScratch& s) : s_(s) {}

    // The vertices made so far are the solid's face vertices: edges reuse them from now on.
    void ShareFaceVertices() {
        faces_.clear();
        const std::uint32_t end = s_.VertexCount();
        for (std::uint32_t v = 0; v < end; ++v) {
            const float* p = &s_.positions[3 * std::size_t(v)];
            faces_.push_back({p[0], p[1], p[2], v});
        }
        std::sort(faces_.begin(), faces_.end());
        sharing_ = true;
    }
    void StopSharing() { sharing_ = false; }

    void Begin(KelPrimitive kind) override {
        kind_ = kind;
        primitive_.clear();
        open_ = true;
    }
    void Normal(const KelVector& n) override { normal_ = n; }
    void Vertex(const KelVector& p) override {
        if (!open_)
            return;
        const Point point{float(p.x), float(p.y), float(p.z), 0};
        if (sharing_) {
            const auto it = std::lower_bound(faces_.begin(), faces_.end(), point);
            if (it != faces_.end() && it->SamePlace(point)) {
                primitive_.push_back(it->index);
                return;
            }
        }
        primitive_.push_back(s_.VertexCount());
        s_.positions.insert(s_.positions.end(), {point.x, point.y, point.z});
        s_.normals.insert(s_.normals.end(),
                          {Packed(normal_.x), Packed(normal_.y), Packed(normal_.z)});
    }
    void End() override {
        open_ = false;
        const auto n = static_cast<std::uint32_t>(primitive_.size());
        const std::vector<std::uint32_t>& v = primitive_;
        auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            s_.triangles.insert(s_.triangles.end(), {v[a], v[b], v[c]});
        };
        auto line = [&](std::uint32_t a, std::uint32_t b) {
            s_.lines.insert(s_.lines.end(), {v[a], v[b]});
        };
        switch (kind_) {
        case KelPrimitive::Triangles:
            for (std::uint32_t i = 0; i + 2 < n; i += 3)
                tri(i, i + 1, i + 2);
            break;
        case KelPrimitive::TriangleStrip:
            for (std::uint32_t i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0)
                    tri(i, i + 1, i + 2);
                else
                    tri(i + 1, i, i + 2);
            }
            break;
        case KelPrimitive::TriangleFan:
            for (std::uint32_t i = 1; i + 1 < n; ++i)
                tri(0, i, i + 1);
            break;
        case KelPrimitive::QuadStrip:
            for (std::uint32_t i = 0; i + 3 < n; i += 2) {
                tri(i, i + 1, i + 3);
                tri(i, i + 3, i + 2);
            }
            break;
        case KelPrimitive::Lines:
            for (std::uint32_t i = 0; i + 1 < n; i += 2)
                line(i, i + 1);
            break;
        case KelPrimitive::LineStrip:
        case KelPrimitive::LineLoop:
            for (std::uint32_t i = 0; i + 1 < n; ++i)
                line(i, i + 1);
            if (kind_ == KelPrimitive::LineLoop && n > 2)
                line(n - 1, 0);
            break;
        }
    }

private:
    // A face vertex's position, ordered for the search; the same place compares equal as floats.
    struct Point {
        float x, y, z;
        std::uint32_t index;
        bool operator<(const Point& o) const {
            if (x != o.x)
                return x < o.x;
            if (y != o.y)
                return y < o.y;
            return z < o.z;
        }
        bool SamePlace(const Point& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    SolidScratch& s_;
    KelPrimitive kind_ = KelPrimitive::Triangles;
    KelVector normal_{0.0, 0.0, 1.0};
    std::vector<std::uint32_t> primitive_;
    std::vector<Point> faces_;
    bool sharing_ = false;
    bool open_ = false;
};

template <class T> std::size_t HashOf(const std::vector<T>& v) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)));
}

std::size_t HashOf(const SolidScratch& s) {
    std::size_t h = s.faceVertexCount;
    for (std::size_t part :
         {HashOf(s.positions), HashOf(s.normals), HashOf(s.triangles), HashOf(s.lines)})
        h = h * 1000003u ^ part;
    return h;
}

// Appends indices in the range's size: 16-bit units as they are, a 32-bit index as two units
// from an even place on.
void AppendIndices(KelChunkedArray<std::uint16_t>& out, const std::vector<std::uint32_t>& in,
                   std::uint32_t indexBytes, std::size_t& offset) {
    if (indexBytes == 4 && out.size() % 2 != 0)
        out.push_back(0);
    offset = out.size() * 2;
    for (const std::uint32_t i : in) {
        if (indexBytes == 2) {
            out.push_back(static_cast<std::uint16_t>(i));
        } else {
            std::uint16_t units[2];
            std::memcpy(units, &i, sizeof(i));
            out.push_back(units[0]);
            out.push_back(units[1]);
        }
    }
}

std::uint32_t IndexAt(const KelChunkedArray<std::uint16_t>& a, std::size_t offset,
                      std::uint32_t indexBytes, std::uint32_t i) {
    if (indexBytes == 2)
        return a[offset / 2 + i];
    const std::uint16_t units[2] = {a[offset / 2 + 2 * std::size_t(i)],
                                    a[offset / 2 + 2 * std::size_t(i) + 1]};
    std::uint32_t value;
    std::memcpy(&value, units, sizeof(value));
    return value;
}

// Whether a range already in the arrays holds exactly the scratch's tessellation.
bool Same(const KelSceneArrays& a, const KelSolidRange& r, const SolidScratch& s) {
    if (r.vertexCount != s.VertexCount() || r.faceVertexCount != s.faceVertexCount ||
        r.triangleCount + r.wrapCount != s.triangles.size() || r.lineCount != s.lines.size())
        return false;
    const std::size_t p0 = 3 * std::size_t(r.vertexFirst);
    for (std::size_t i = 0; i < s.positions.size(); ++i) {
        const float p = a.positions[p0 + i];
        if (std::memcmp(&p, &s.positions[i], sizeof(float)) != 0 ||
            a.normals[p0 + i] != s.normals[i])
            return false;
    }
    for (std::uint32_t i = 0; i < r.triangleCount + r.wrapCount; ++i)
        if (IndexAt(a.triangleIndices, r.triangleOffset, r.indexBytes, i) != s.triangles[i])
            return false;
    for (std::uint32_t i = 0; i < r.lineCount; ++i)
        if (IndexAt(a.lineIndices, r.lineOffset, r.indexBytes, i) != s.lines[i])
            return false;
    return true;
}

// Working arrays of SortByFacing, kept from one solid to the next.
struct FacingScratch {
    std::vector<std::uint8_t> direction;
    std::vector<std::uint32_t> order;
    std::vector<std::uint32_t> place;
    std::vector<std::uint32_t> renumber;
    std::vector<std::uint32_t> triangles;
    std::vector<float> positions;
    std::vector<std::int16_t> normals;
    std::uint32_t perDirection[6] = {0, 0, 0, 0, 0, 0}; // triangles facing each direction
};

// Orders the triangles by the direction they face (+x, +y, +z, -x, -y, -z), each direction's in
// their order, and renumbers the face vertices in the order the triangles first name them, so
// that a direction's triangles and vertices lie together. The triangles of +x and +y follow
// again at the end; `wrap` is the number of indices repeated. `blocks` gives the triangles' own
// order: stretches of the new order, in turn. Solids whose triangles change direction more often
// than kMaxTriangleBlocks allows, and those already in order, are left as they are (no blocks).
void SortByFacing(SolidScratch& s, FacingScratch& f, std::uint32_t& wrap,
                  std::vector<KelTriangleBlock>& blocks) {
    wrap = 0;
    blocks.clear();
    const std::size_t count = s.triangles.size() / 3;
    f.direction.resize(count);
    std::uint32_t* perDirection = f.perDirection;
    std::fill(perDirection, perDirection + 6, 0u);
    int last = 0;
    for (std::size_t t = 0; t < count; ++t) {
        const int d = KelFacingDirection(s.positions.data(), &s.triangles[3 * t]);
        if (d >= 0)
            last = d;
        f.direction[t] = static_cast<std::uint8_t>(last);
        ++perDirection[last];
    }
    // Where each triangle goes: after those of the directions before its own, in turn.
    std::size_t next[6];
    for (std::size_t d = 0, at = 0; d < 6; at += perDirection[d], ++d)
        next[d] = at;
    f.place.resize(count);
    f.order.resize(count);
    for (std::size_t t = 0; t < count; ++t) {
        const std::size_t at = next[f.direction[t]]++;
        f.place[t] = static_cast<std::uint32_t>(at);
        f.order[at] = static_cast<std::uint32_t>(t);
    }
    for (std::size_t t = 0; t < count; ++t) {
        if (t > 0 && f.place[t] == f.place[t - 1] + 1) {
            blocks.back().indexCount += 3;
            continue;
        }
        if (blocks.size() == kMaxTriangleBlocks) {
            blocks.clear();
            return;
        }
        blocks.push_back({3 * f.place[t], 3});
    }
    if (blocks.size() <= 1) {
        blocks.clear();
        return;
    }

    const std::uint32_t vertices = s.faceVertexCount;
    constexpr std::uint32_t kNone = UINT32_MAX;
    f.renumber.assign(vertices, kNone);
    std::uint32_t numbered = 0;
    f.triangles.clear();
    for (const std::uint32_t t : f.order) {
        for (std::size_t k = 0; k < 3; ++k) {
            std::uint32_t& v = f.renumber[s.triangles[3 * std::size_t(t) + k]];
            if (v == kNone)
                v = numbered++;
            f.triangles.push_back(v);
        }
        if (f.direction[t] <= 1)
            wrap += 3;
    }
    for (std::uint32_t& v : f.renumber)
        if (v == kNone)
            v = numbered++;
    f.positions.resize(s.positions.size());
    f.normals.resize(s.normals.size());
    for (std::uint32_t v = 0; v < vertices; ++v)
        for (std::size_t k = 0; k < 3; ++k) {
            f.positions[3 * std::size_t(f.renumber[v]) + k] = s.positions[3 * std::size_t(v) + k];
            f.normals[3 * std::size_t(f.renumber[v]) + k] = s.normals[3 * std::size_t(v) + k];
        }
    f.triangles.insert(f.triangles.end(), f.triangles.begin(), f.triangles.begin() + wrap);
    s.positions.swap(f.positions);
    s.normals.swap(f.normals);
    s.triangles.swap(f.triangles);
}

// The facing runs of the scratch's triangles, ordered by SortByFacing (one for each direction
// some face), and the bounding sphere of its face vertices.
void DescribeFacing(const SolidScratch& s, const FacingScratch& f, KelSolidRange& r,
                    std::vector<KelFacingRun>& runs) {
    r.firstRun = static_cast<std::uint32_t>(runs.size());
    std::uint32_t at = 0;
    for (const std::uint32_t count : f.perDirection) {
        if (count == 0)
            continue;
        KelFacingRun run;
        run.firstIndex = at;
        run.indexCount = 3 * count;
        KelDescribeFacingRun(run, s.positions.data(), s.triangles.data());
        runs.push_back(run);
        at += 3 * count;
    }
    r.runCount = static_cast<std::uint32_t>(runs.size()) - r.firstRun;
    if (s.faceVertexCount == 0)
        return;
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k)
        lo[k] = hi[k] = s.positions[std::size_t(k)];
    for (std::size_t v = 0; v < s.faceVertexCount; ++v)
        for (std::size_t k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], s.positions[3 * v + k]);
            hi[k] = std::max(hi[k], s.positions[3 * v + k]);
        }
    double radius2 = 0.0;
    for (int k = 0; k < 3; ++k)
        r.centre[k] = 0.5f * (lo[k] + hi[k]);
    for (std::size_t v = 0; v < s.faceVertexCount; ++v) {
        double d2 = 0.0;
        for (std::size_t k = 0; k < 3; ++k) {
            const double d = double(s.positions[3 * v + k]) - double(r.centre[k]);
            d2 += d * d;
        }
        radius2 = std::max(radius2, d2);
    }
    // Rounded up, so that the sphere holds every vertex in spite of the float.
    r.radius = float(std::sqrt(radius2) * (1.0 + 1e-6)) + 1e-6f;
}

// Tessellates every solid of the document into the arrays and gives each its range.
void Tessellate(const KelModelDoc& doc, bool sortByFacing, KelSceneArrays& a,
                std::unordered_map<const KelGLSolid*, KelSolidRange>& ranges,
                std::vector<KelFacingRun>& runs, std::vector<KelTriangleBlock>& allBlocks) {
    std::vector<KelTriangleBlock> blocks;
    FacingScratch facing;
    SolidScratch s;
    IndexingSink sink(s);
    std::unordered_multimap<std::size_t, KelSolidRange> byContent;
    ranges.reserve(doc.solids.size());
    for (const KelGLSolid* solid : doc.solids) {
        if (solid == nullptr || ranges.count(solid) != 0)
            continue;
        s.Clear();
        solid->DrawFaces(sink);
        s.faceVertexCount = s.VertexCount();
        std::uint32_t wrap = 0;
        if (sortByFacing)
            SortByFacing(s, facing, wrap, blocks);
        else
            blocks.clear();
        sink.ShareFaceVertices();
        solid->DrawEdges(sink);
        sink.StopSharing();

        const std::size_t hash = HashOf(s);
        const auto [from, to] = byContent.equal_range(hash);
        const auto same =
            std::find_if(from, to, [&](const auto& e) { return Same(a, e.second, s); });
        if (same != to) {
            ranges.emplace(solid, same->second);
            continue;
        }
        KelSolidRange r;
        r.vertexFirst = static_cast<std::uint32_t>(a.positions.size() / 3);
        r.vertexCount = s.VertexCount();
        r.faceVertexCount = s.faceVertexCount;
        r.indexBytes = r.vertexCount <= 65536 ? 2 : 4;
        // A coordinate that is not a number makes the extent infinite, so that no vertex of the
        // solid is taken to lie near a view without being looked at.
        for (std::size_t i = 0; i < 3 * std::size_t(s.faceVertexCount); ++i) {
            const float magnitude = std::fabs(s.positions[i]);
            r.extent = magnitude <= r.extent   ? r.extent
                       : std::isnan(magnitude) ? std::numeric_limits<float>::infinity()
                                               : magnitude;
        }
        a.positions.append(s.positions.data(), s.positions.size());
        a.normals.append(s.normals.data(), s.normals.size());
        AppendIndices(a.triangleIndices, s.triangles, r.indexBytes, r.triangleOffset);
        r.triangleCount = static_cast<std::uint32_t>(s.triangles.size()) - wrap;
        r.wrapCount = wrap;
        AppendIndices(a.lineIndices, s.lines, r.indexBytes, r.lineOffset);
        r.lineCount = static_cast<std::uint32_t>(s.lines.size());
        if (!blocks.empty()) {
            DescribeFacing(s, facing, r, runs);
            r.firstBlock = static_cast<std::uint32_t>(allBlocks.size());
            r.blockCount = static_cast<std::uint32_t>(blocks.size());
            allBlocks.insert(allBlocks.end(), blocks.begin(), blocks.end());
        }
        ranges.emplace(solid, r);
        byContent.emplace(hash, r);
    }
}

} // namespace

std::uint32_t KelSceneArrays::TriangleVertex(const KelSolidRange& r, std::uint32_t i) const {
    return r.vertexFirst + IndexAt(triangleIndices, r.triangleOffset, r.indexBytes, i);
}

void KelSceneArrays::Position(std::uint32_t vertex, float p[3]) const {
    for (std::size_t k = 0; k < 3; ++k)
        p[k] = positions[3 * std::size_t(vertex) + k];
}

void KelSceneArrays::Normal(std::uint32_t vertex, float n[3]) const {
    for (std::size_t k = 0; k < 3; ++k)
        n[k] = float(normals[3 * std::size_t(vertex) + k]) / 32767.0f;
}

KelSceneGeometry::KelSceneGeometry(const KelModelDoc& doc, bool sortByFacing)
    : doc_(doc), sortByFacing_(sortByFacing), arrays_(std::make_unique<KelSceneArrays>()) {
    Tessellate(doc, sortByFacing_, *arrays_, ranges_, runs_, blocks_);
}

KelSceneGeometry::~KelSceneGeometry() = default;

const KelSolidRange& KelSceneGeometry::Range(const KelGLSolid* solid) const {
    static const KelSolidRange empty;
    const auto it = ranges_.find(solid);
    return it == ranges_.end() ? empty : it->second;
}

const KelSceneArrays& KelSceneGeometry::Arrays() const {
    if (!arrays_) {
        // The same solids make the same ranges again.
        arrays_ = std::make_unique<KelSceneArrays>();
        std::unordered_map<const KelGLSolid*, KelSolidRange> ranges;
        std::vector<KelFacingRun> runs;
        std::vector<KelTriangleBlock> blocks;
        Tessellate(doc_, sortByFacing_, *arrays_, ranges, runs, blocks);
    }
    return *arrays_;
}

std::unique_ptr<KelSceneArrays> KelSceneGeometry::TakeArrays() const {
    Arrays();
    return std::move(arrays_);
}
