#pragma once
// Draws frames of one model into the current OpenGL context (compatibility profile, fixed
// function): background, grid, axis, bodies, clash labels, fly-through sight and ground plane, in
// this order. Solids are kept once in vertex and index buffers of the context; each body is drawn
// as its solid's range with its own matrix and colour, all faces first, then all edges unlit,
// then the translucent members. On a software rasteriser the opaque faces that can draw a pixel
// are placed in the view's coordinates each frame and sent a colour at a time instead.

#include <cstdint>
#include <memory>
#include <vector>

#include "kelcamera.h"
#include "kelcoverage.h"
#include "kelfacing.h"

class KelGLBody;
class KelSceneModel;
struct KelSolidRange;
struct KelViewSettings;

struct KelFrameOptions {
    // The view is moving (a drag or a timer): larger bodies only and no edges.
    bool moving = false;
    // Drawing for paper: no clash labels, sight or ground plane, the print size and offset rules.
    bool printing = false;
    bool flyThrough = false;
};

class KelSceneRenderer {
public:
    // With `shareBuffers`, the model's buffers are made once for all renderers whose contexts
    // share objects (every context of the process's share group).
    explicit KelSceneRenderer(std::shared_ptr<const KelSceneModel> model,
                              bool shareBuffers = false);
    // Frees the context's objects: the context must be current.
    ~KelSceneRenderer();
    KelSceneRenderer(const KelSceneRenderer&) = delete;
    KelSceneRenderer& operator=(const KelSceneRenderer&) = delete;

    // GL state, font lists and buffers; the context must be current.
    void Initialise();
    void DrawFrame(const KelCamera& camera, const KelViewSettings& settings,
                   const KelRect& viewport, const KelFrameOptions& options);

    // Bodies drawn by the last frame (after culling).
    int DrawnBodies() const { return drawnBodies_; }

    // Whether faces are sent without the triangles that cannot draw a pixel (see kelcoverage.h):
    // on for software rasterisers, where it saves about a third of a frame at a view of a whole
    // model; a graphics processor discards such triangles in its own hardware.
    bool LeavesOutUncovered() const { return leaveOutUncovered_; }
    void SetLeaveOutUncovered(bool on) { leaveOutUncovered_ = on; }
    // Triangle indices the last frame left out so.
    std::uint64_t IndicesLeftOut() const { return indicesLeftOut_; }
    // Whether the opaque faces chosen so are placed in the view's coordinates on the processor
    // (see kelplacedfaces.h), to go to the driver in one draw for each run of bodies of one colour
    // instead of one draw with its own matrix for each body: on with the choice of faces.
    bool PlacesFacesOnProcessor() const { return placeFacesOnProcessor_; }
    void SetPlaceFacesOnProcessor(bool on) { placeFacesOnProcessor_ = on; }

    struct Buffers;

private:
    void DrawBackground(const KelViewSettings& s, const KelRect& viewport);
    void ApplyCamera(const KelCamera& camera);
    void DrawGrid();
    void DrawAxis(const KelCamera& camera, const KelViewSettings& s, const KelRect& rect);
    void DrawBodies(const KelCamera& camera, const KelViewSettings& s, const KelRect& rect,
                    const KelFrameOptions& options);
    void DrawClashes(const KelViewSettings& s);
    void Submitted(std::uint32_t indices);
    // Triangle indices [first, first + count) of a solid, naming its vertices low to high.
    struct Stretch {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t low = 0;
        std::uint32_t high = 0;
    };
    Stretch FacingStretch(const KelSolidRange& range, const KelSolidView& view) const;
    std::uint32_t DrawFacingRuns(const KelSolidRange& range, const KelSolidView& view);
    template <class Opaque, class Translucent>
    bool ChooseCovered(Opaque opaqueFaces, Translucent translucentFaces);
    std::uint32_t OwnOrder(const KelSolidRange& range, const KelSolidView& view,
                           std::uint32_t* firsts, std::uint32_t* counts) const;
    std::uint32_t DrawOwnOrder(const KelSolidRange& range, const KelSolidView& view);
    template <class Opaque, class Colour> void DrawPlacedFaces(Opaque opaqueFaces, Colour colourOf);
    void UnmapPlacing();
    void DrawSight(const KelCamera& camera, const KelRect& rect);
    void DrawGround(const KelViewSettings& s);
    void DrawText(const KelVector& at, const std::string& text);
    void MakeFont();

    std::shared_ptr<const KelSceneModel> model_;
    bool shareBuffers_ = false;
    std::shared_ptr<Buffers> buffers_;
    unsigned vertexBuffer_ = 0;
    unsigned normalBuffer_ = 0;
    unsigned triangleBuffer_ = 0;
    unsigned lineBuffer_ = 0;
    unsigned fontBase_ = 0;
    void* quadric_ = nullptr;
    bool initialised_ = false;
    bool baseVertex_ = false; // the context draws indices from a base vertex
    bool leaveOutUncovered_ = false;
    bool placeFacesOnProcessor_ = true;
    bool placed_ = false;        // the frame's opaque faces are placed on the processor
    unsigned coveredBuffer_ = 0; // the triangles of the frame that can draw a pixel
    std::size_t coveredBytes_ = 0;
    double view_[16] = {};
    std::vector<std::uint8_t> visible_;
    // The bodies of the frame in drawing order, with their model-view matrices.
    struct DrawItem {
        const KelGLBody* body = nullptr;
        const KelSolidRange* range = nullptr;
        std::uint32_t firstMatrix = 0;
        std::uint32_t matrixCount = 0;
    };
    std::vector<DrawItem> items_;
    std::vector<float> matrices_;          // 16 per placement, column-major
    std::vector<KelSolidView> solidViews_; // the viewer in each placement's solid coordinates
    int drawnBodies_ = 0;
    std::uint32_t submitted_ = 0; // indices sent since the last flush
    // For each placement of the faces, where its triangles that can draw a pixel lie in the
    // covered buffer: 16-bit indices first, then 32-bit ones.
    struct Covered {
        std::size_t offset = 0; // bytes
        std::uint32_t count = 0;
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        const void* kept = nullptr; // the same indices in its part's arrays
    };
    std::vector<Covered> covered_;
    // The bodies are chosen in two parts, on two threads; each part's indices follow those of the
    // part before in the buffer. Arrays keep their size from frame to frame (so that they are not
    // filled each time); the counts tell how much of them the frame uses. They are kept with the
    // model's buffers, so that the views of a model share them.
    struct CoveredPart {
        KelCoverageFilter filter;
        std::vector<std::uint16_t> indices16;
        std::vector<std::uint32_t> indices32;
        std::size_t used16 = 0;
        std::size_t used32 = 0;
        std::uint64_t leftOut = 0;
        bool translucent = false; // translucent faces were chosen
    };
    // The model's vertices and normals, mapped for reading while the chosen opaque faces are
    // placed.
    const float* mappedPositions_ = nullptr;
    const std::int16_t* mappedNormals_ = nullptr;
    std::uint64_t indicesLeftOut_ = 0;
};
