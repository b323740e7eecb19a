/*
 * Turns the shown bodies into one string in memory and hands it to KelWriteFileReplacing, whose
 * result decides between an empty return and an error message. Both exporters walk the document's
 * bodies, read triangles from the shared scene arrays through each solid's range, and visit every
 * placement of a body. The STL path bakes placements into the vertices, repeating a solid for each
 * use. The glTF path stores a solid's vertices once, in its own coordinates, and leaves the
 * placements to node matrices; its JSON and binary data grow side by side and are joined at the
 * end.
 */
#include "kelexport.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include <nlohmann/json.hpp>

#include "kelbodyinstances.h"
#include "kelglbody.h"
#include "kelglfittings.h"
#include "kelpaths.h"
#include "kelscenegeometry.h"
#include "modeldoc.h"

namespace {

// Appends the value's bytes in the machine's own order; both formats expect little-endian. Callers
// name T explicitly because it fixes the field's width: a bare 0 would be written as an int.
template <class T> void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Applies a column-major placement to a point, with the translation in entries 12 to 14.
KelVector Transform(const KelPlacement& m, const float* p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
            m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// Both exporters ask this before touching Solid() or the range, so a null body or one without a
// solid is skipped as a hidden one is.
bool Shown(const KelGLBody* body) {
    return body != nullptr && body->Solid() != nullptr && body->GetDisplayMode() != 0;
}

} // namespace

std::string KelExportStl(const KelModelDoc& doc, const KelSceneGeometry& g,
                         const std::string& path) {
    // The STL header is exactly 80 bytes, so the text is copied in without its terminator and the
    // rest stays zero. The text must not begin with "solid", which readers may take for the text
    // form of STL.
    std::string out(80, '\0');
    const char header[] = "binary STL written by modrover-cli";
    std::memcpy(out.data(), header, sizeof(header) - 1);
    // Holds the place of the triangle count, which is known only after all placements have been
    // walked.
    Put<std::uint32_t>(out, 0);
    std::uint32_t count = 0;
    const KelSceneArrays& a = g.Arrays();
    for (const KelGLBody* body : doc.bodies) {
        if (!Shown(body))
            continue;
        const KelSolidRange& r = g.Range(body->Solid());
        KelForEachPlacement(*body, [&](const KelPlacement& m) {
            // Despite its name, triangleCount counts indices, three per triangle, so the loop
            // steps by three.
            for (std::uint32_t i = 0; i + 2 < r.triangleCount; i += 3) {
                KelVector v[3];
                for (std::uint32_t k = 0; k < 3; ++k) {
                    float p[3];
                    a.Position(a.TriangleVertex(r, i + k), p);
                    v[k] = Transform(m, p);
                }
                // Taken from the placed corners, so the normal agrees with the winding as written
                // whatever the placement does.
                const KelVector n = KelVector::Cross(v[1] - v[0], v[2] - v[0]).Normalised();
                for (const KelVector& p : {n, v[0], v[1], v[2]}) {
                    Put<float>(out, float(p.x));
                    Put<float>(out, float(p.y));
                    Put<float>(out, float(p.z));
                }
                // The attribute field closes the record: 12 floats and 2 bytes make 50 bytes per
                // triangle, so two triangles give a file of 84 + 100 = 184 bytes.
                Put<std::uint16_t>(out, 0);
                ++count;
            }
        });
    }
    std::memcpy(out.data() + 80, &count, sizeof(count));
    return KelWriteFileReplacing(path, out) ? "" : "Cannot write the file \"" + path + "\".";
}

std::string KelExportGlb(const KelModelDoc& doc, const KelSceneGeometry& g,
                         const std::string& path) {
    using nlohmann::ordered_json;
    std::string bin;
    ordered_json bufferViews = ordered_json::array();
    ordered_json accessors = ordered_json::array();
    ordered_json meshes = ordered_json::array();
    ordered_json materials = ordered_json::array();
    ordered_json nodes = ordered_json::array();
    ordered_json rootChildren = ordered_json::array();
    std::map<const KelGLSolid*, int> accessorsOf;
    std::map<std::pair<const KelGLSolid*, int>, int> meshOf;
    std::map<std::tuple<float, float, float>, int> materialOf;

    auto addView = [&](const void* data, std::size_t bytes, int target) {
        // Pads before the offset is taken, since glTF wants float and 32-bit index data to start
        // on a multiple of four.
        while (bin.size() % 4 != 0)
            bin.push_back('\0');
        const std::size_t offset = bin.size();
        bin.append(static_cast<const char*>(data), bytes);
        bufferViews.push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}, {"target", target}});
        return static_cast<int>(bufferViews.size()) - 1;
    };
    // The first of the three accessors of a solid (positions, normals, indices), or -1.
    auto accessorsFor = [&](const KelGLSolid* solid) {
        const auto found = accessorsOf.find(solid);
        if (found != accessorsOf.end())
            return found->second;
        const KelSolidRange& r = g.Range(solid);
        // The -1 is remembered too, so further bodies with the same empty solid return at once.
        if (r.triangleCount == 0)
            return accessorsOf[solid] = -1;
        const KelSceneArrays& arrays = g.Arrays();
        float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
        std::vector<float> positions(3 * std::size_t(r.vertexCount));
        std::vector<float> normals(positions.size());
        for (std::uint32_t v = 0; v < r.vertexCount; ++v) {
            float* p = &positions[3 * std::size_t(v)];
            arrays.Position(r.vertexFirst + v, p);
            arrays.Normal(r.vertexFirst + v, &normals[3 * std::size_t(v)]);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        std::vector<std::uint32_t> indices(r.triangleCount);
        // The scene's indices count from the start of the shared arrays, while the accessor starts
        // at this solid's first vertex: with vertexFirst 1000, index 1005 becomes 5.
        for (std::uint32_t i = 0; i < r.triangleCount; ++i)
            indices[i] = arrays.TriangleVertex(r, i) - r.vertexFirst;
        const std::size_t vbytes = 3 * sizeof(float) * r.vertexCount;
        const int pos = addView(positions.data(), vbytes, 34962);
        const int nor = addView(normals.data(), vbytes, 34962);
        const int idx = addView(indices.data(), indices.size() * 4, 34963);
        const int a = static_cast<int>(accessors.size());
        // These three accessors must stay consecutive and in this order, as the mesh refers to
        // them as a, a + 1 and a + 2. glTF requires min and max on positions.
        accessors.push_back({{"bufferView", pos},
                             {"componentType", 5126},
                             {"count", r.vertexCount},
                             {"type", "VEC3"},
                             {"min", {lo[0], lo[1], lo[2]}},
                             {"max", {hi[0], hi[1], hi[2]}}});
        accessors.push_back({{"bufferView", nor},
                             {"componentType", 5126},
                             {"count", r.vertexCount},
                             {"type", "VEC3"}});
        accessors.push_back({{"bufferView", idx},
                             {"componentType", 5125},
                             {"count", indices.size()},
                             {"type", "SCALAR"}});
        return accessorsOf[solid] = a;
    };
    auto materialFor = [&](float r, float gg, float b) {
        const auto key = std::make_tuple(r, gg, b);
        const auto found = materialOf.find(key);
        if (found != materialOf.end())
            return found->second;
        materials.push_back({{"pbrMetallicRoughness",
                              {{"baseColorFactor", {r, gg, b, 1.0}},
                               {"metallicFactor", 0.0},
                               {"roughnessFactor", 0.6}}},
                             {"doubleSided", false}});
        return materialOf[key] = static_cast<int>(materials.size()) - 1;
    };

    // Turns the model by -90 degrees about x, taking +z to glTF's upward +y. It must remain node
    // 0, which the scene names as its root.
    nodes.push_back({{"name", "model"}, {"rotation", {-0.70710678, 0.0, 0.0, 0.70710678}}});
    int index = 0;
    for (const KelGLBody* body : doc.bodies) {
        // Counted before any body is skipped, so "body 3" is the third in the document even when
        // earlier ones are hidden.
        ++index;
        if (!Shown(body))
            continue;
        const int a = accessorsFor(body->Solid());
        // Leaving before the colour is looked up keeps out materials no mesh would use.
        if (a < 0)
            continue;
        float r, gg, b;
        body->GetColour(r, gg, b);
        const int material = materialFor(r, gg, b);
        // A material belongs to a mesh's primitive: one mesh per solid and colour.
        int& meshIndex = meshOf[{body->Solid(), material}];
        // The map holds the mesh index plus one, so the 0 of a fresh entry means no mesh yet: the
        // first mesh is stored as 1 and used as 0.
        if (meshIndex == 0) {
            meshes.push_back({{"primitives",
                               {{{"attributes", {{"POSITION", a}, {"NORMAL", a + 1}}},
                                 {"indices", a + 2},
                                 {"material", material}}}}});
            meshIndex = static_cast<int>(meshes.size());
        }
        const int mesh = meshIndex - 1;
        std::string name = KelMarkText(*body);
        if (name.empty())
            name = (body->IsBoltGroup() ? "bolt group "
                    : body->IsWeld()    ? "weld "
                                        : "body ") +
                   std::to_string(index);
        std::vector<KelPlacement> placements;
        KelForEachPlacement(*body, [&](const KelPlacement& m) { placements.push_back(m); });
        auto matrixJson = [](const KelPlacement& m) {
            ordered_json a = ordered_json::array();
            for (double v : m)
                a.push_back(v);
            return a;
        };
        const int node = static_cast<int>(nodes.size());
        // A body placed once carries its matrix itself; otherwise a named parent holds an unnamed
        // child per placement, so the body still appears under one name.
        if (placements.size() == 1) {
            nodes.push_back(
                {{"name", name}, {"mesh", mesh}, {"matrix", matrixJson(placements[0])}});
        } else {
            nodes.push_back({{"name", name}, {"children", ordered_json::array()}});
            for (const KelPlacement& m : placements) {
                // The size before the push is the index the child is about to get. The parent is
                // looked up afresh each time because push_back may move the array's elements.
                nodes[static_cast<std::size_t>(node)]["children"].push_back(nodes.size());
                nodes.push_back({{"mesh", mesh}, {"matrix", matrixJson(m)}});
            }
        }
        rootChildren.push_back(node);
    }
    if (!rootChildren.empty())
        nodes[0]["children"] = rootChildren;
    if (materials.empty())
        materials.push_back({{"name", "default"}});
    while (bin.size() % 4 != 0)
        bin.push_back('\0');
    ordered_json gltf = {{"asset", {{"version", "2.0"}, {"generator", "modrover-cli"}}},
                         {"scene", 0},
                         {"scenes", {{{"nodes", {0}}}}},
                         {"nodes", nodes},
                         {"materials", materials}};
    if (!meshes.empty()) {
        gltf["meshes"] = meshes;
        gltf["accessors"] = accessors;
        gltf["bufferViews"] = bufferViews;
        gltf["buffers"] = {{{"byteLength", bin.size()}}};
    }
    // Marks may hold bytes that are not valid UTF-8; the replace handler substitutes them where
    // the default would throw.
    std::string json = gltf.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    // Chunk lengths must be multiples of four; JSON is padded with spaces so that it still parses,
    // the binary chunk with zeros.
    while (json.size() % 4 != 0)
        json.push_back(' ');
    std::string out;
    Put<std::uint32_t>(out, 0x46546C67u); // "glTF"
    Put<std::uint32_t>(out, 2);
    // 12 bytes of file header and 8 before each chunk: 1000 bytes of JSON and 2400 of binary data
    // give 12 + 8 + 1000 + 8 + 2400 = 3428.
    const std::size_t total = 12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size());
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(total));
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(json.size()));
    Put<std::uint32_t>(out, 0x4E4F534Au); // "JSON"
    out += json;
    if (!bin.empty()) {
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(bin.size()));
        Put<std::uint32_t>(out, 0x004E4942u); // "BIN"
        out += bin;
    }
    return KelWriteFileReplacing(path, out) ? "" : "Cannot write the file \"" + path + "\".";
}
