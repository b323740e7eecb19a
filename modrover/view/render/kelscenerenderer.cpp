#define GL_GLEXT_PROTOTYPES 1
#include "kelscenerenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include "kelbodyinstances.h"
#include "kelglbody.h"
#include "kelglclash.h"
#include "kelglgrid.h"
#include "kelplacedfaces.h"
#include "kelscenemodel.h"
#include "kelviewsettings.h"
#include "modeldoc.h"

namespace {

// How much of a body X-ray leaves visible.
constexpr float kXrayAlpha = 0.15f;
// Frames whose bodies have at least this many triangle indices choose those that can draw a pixel
// on two threads.
constexpr std::uint64_t kTwoThreadIndices = 200000;

void Multiply(const double a[16], const KelPlacement& b, double out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + r] * b[static_cast<std::size_t>(c * 4 + k)];
            out[c * 4 + r] = s;
        }
}

// The viewing transform of eye, target and up, as gluLookAt makes it, in double precision.
void LookAt(const KelCamera& cam, double m[16]) {
    const KelVector f = (cam.target - cam.eye).Normalised();
    const KelVector s = KelVector::Cross(f, cam.up).Normalised();
    const KelVector u = KelVector::Cross(s, f);
    const double v[16] = {s.x,
                          u.x,
                          -f.x,
                          0,
                          s.y,
                          u.y,
                          -f.y,
                          0,
                          s.z,
                          u.z,
                          -f.z,
                          0,
                          -KelVector::Dot(s, cam.eye),
                          -KelVector::Dot(u, cam.eye),
                          KelVector::Dot(f, cam.eye),
                          1};
    for (int i = 0; i < 16; ++i)
        m[i] = v[i];
}

void Colour3(std::uint32_t c) {
    glColor3ub(GLubyte(c & 0xFF), GLubyte((c >> 8) & 0xFF), GLubyte((c >> 16) & 0xFF));
}

// The current colour becomes ambient, diffuse and specular of the front faces.
void TakeColourAsMaterial() {
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
    glColorMaterial(GL_FRONT, GL_SPECULAR);
}

// Draws `count` of a solid's indices from `offset` bytes into the bound index buffer, which name
// its vertices `low` to `high`. Its indices count from its first vertex: the base vertex of GL 3.2
// adds it where the context has one, else the vertex and normal pointers are moved to that vertex.
void DrawIndices(GLenum kind, const KelSolidRange& r, std::size_t offset, std::uint32_t count,
                 std::uint32_t low, std::uint32_t high, bool baseVertex, GLuint vertexBuffer,
                 GLuint normalBuffer) {
    const GLenum type = r.indexBytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const auto* indices = reinterpret_cast<const GLvoid*>(offset);
    if (baseVertex) {
        glDrawRangeElementsBaseVertex(kind, low, high, GLsizei(count), type, indices,
                                      GLint(r.vertexFirst));
        return;
    }
    const auto at = [&r](std::size_t bytes) {
        return reinterpret_cast<const GLvoid*>(bytes * r.vertexFirst);
    };
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, at(3 * sizeof(GLfloat)));
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glNormalPointer(GL_SHORT, 0, at(3 * sizeof(GLshort)));
    glDrawRangeElements(kind, low, high, GLsizei(count), type, indices);
}

// Draws a solid's triangles or edge lines from the bound buffers: only the vertices the
// primitives use, so that no other vertex is transformed and lit (faces use the solid's first
// vertices, edges those and any after them).
void DrawSolidRange(GLenum kind, const KelSolidRange& r, bool baseVertex, GLuint vertexBuffer,
                    GLuint normalBuffer) {
    const bool triangles = kind == GL_TRIANGLES;
    DrawIndices(kind, r, triangles ? r.triangleOffset : r.lineOffset,
                triangles ? r.triangleCount : r.lineCount, 0,
                (triangles ? r.faceVertexCount : r.vertexCount) - 1, baseVertex, vertexBuffer,
                normalBuffer);
}

// Draws the indices [first, first + count) of a solid's triangles, which name the vertices
// low to high.
void DrawTriangleStretch(const KelSolidRange& r, std::uint32_t first, std::uint32_t count,
                         std::uint32_t low, std::uint32_t high, bool baseVertex,
                         GLuint vertexBuffer, GLuint normalBuffer) {
    DrawIndices(GL_TRIANGLES, r, r.triangleOffset + first * r.indexBytes, count, low, high,
                baseVertex, vertexBuffer, normalBuffer);
}

} // namespace

KelSceneRenderer::KelSceneRenderer(std::shared_ptr<const KelSceneModel> model, bool shareBuffers)
    : model_(std::move(model)), shareBuffers_(shareBuffers) {}

// The buffers of one model, shared by every context of the share group that draws it; freed with
// the last renderer of the model (a context of the group is then current).
struct KelSceneRenderer::Buffers {
    // Vertices, normals, triangle indices, line indices; then placed faces, a piece at a time:
    // their vertices and normals, and their triangles.
    GLuint ids[6] = {0, 0, 0, 0, 0, 0};
    GLsizeiptr bytes[6] = {0, 0, 0, 0, 0, 0};
    CoveredPart parts[2];
    KelPlacedFaces placed;
    ~Buffers() { glDeleteBuffers(6, ids); }
};

namespace {
std::map<const KelSceneModel*, std::weak_ptr<KelSceneRenderer::Buffers>>& SharedBuffers() {
    static std::map<const KelSceneModel*, std::weak_ptr<KelSceneRenderer::Buffers>> buffers;
    return buffers;
}
} // namespace

KelSceneRenderer::~KelSceneRenderer() {
    if (!initialised_)
        return;
    buffers_.reset();
    auto& shared = SharedBuffers();
    const auto it = shared.find(model_.get());
    if (it != shared.end() && it->second.expired())
        shared.erase(it);
    glDeleteBuffers(1, &coveredBuffer_);
    glDeleteLists(fontBase_, 255);
    gluDeleteQuadric(static_cast<GLUquadric*>(quadric_));
}

void KelSceneRenderer::Initialise() {
    if (initialised_)
        return;
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glLineStipple(2, 0x5555);

    // Views of one model share its buffers when their contexts share objects.
    if (shareBuffers_)
        buffers_ = SharedBuffers()[model_.get()].lock();
    if (!buffers_) {
        buffers_ = std::make_shared<Buffers>();
        // The arrays are given back chunk by chunk as they go into the buffers (which the
        // software drivers keep in the process's memory), so that the geometry is not held twice.
        const std::unique_ptr<KelSceneArrays> arrays = model_->geometry.TakeArrays();
        glGenBuffers(6, buffers_->ids);
        auto upload = [this](GLenum target, int which, auto& data) {
            const GLuint buffer = buffers_->ids[which];
            glBindBuffer(target, buffer);
            const GLsizeiptr item = sizeof(data[0]);
            buffers_->bytes[which] = GLsizeiptr(data.size()) * item;
            glBufferData(target, buffers_->bytes[which], nullptr, GL_STATIC_DRAW);
            GLintptr at = 0;
            for (std::size_t c = 0; c < data.ChunkCount(); ++c) {
                const GLsizeiptr bytes = GLsizeiptr(data.ChunkSize(c)) * item;
                glBufferSubData(target, at, bytes, data.Chunk(c));
                data.ReleaseChunk(c);
                at += bytes;
            }
        };
        upload(GL_ARRAY_BUFFER, 0, arrays->positions);
        upload(GL_ARRAY_BUFFER, 1, arrays->normals);
        upload(GL_ELEMENT_ARRAY_BUFFER, 2, arrays->triangleIndices);
        upload(GL_ELEMENT_ARRAY_BUFFER, 3, arrays->lineIndices);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        if (shareBuffers_)
            SharedBuffers()[model_.get()] = buffers_;
    }
    vertexBuffer_ = buffers_->ids[0];
    normalBuffer_ = buffers_->ids[1];
    triangleBuffer_ = buffers_->ids[2];
    lineBuffer_ = buffers_->ids[3];

    const QSurfaceFormat format = QOpenGLContext::currentContext()->format();
    baseVertex_ =
        format.version() >= qMakePair(3, 2) ||
        QOpenGLContext::currentContext()->hasExtension("GL_ARB_draw_elements_base_vertex");
    // Software rasterisers, which spend as much on a triangle that draws nothing as on one that
    // draws, are sent only the triangles that can draw a pixel; their buffers lie in the process's
    // memory, so reading them costs nothing.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name != nullptr ? name : "";
    leaveOutUncovered_ =
        (format.version() >= qMakePair(3, 0) ||
         QOpenGLContext::currentContext()->hasExtension("GL_ARB_map_buffer_range")) &&
        (renderer.find("llvmpipe") != std::string::npos ||
         renderer.find("softpipe") != std::string::npos ||
         renderer.find("Software Rasterizer") != std::string::npos);
    glGenBuffers(1, &coveredBuffer_);

    quadric_ = gluNewQuadric();
    MakeFont();
    initialised_ = true;
}

// Bold 16-pixel glyph bitmaps of the codes 0 to 254 (Latin-1), one display list each, drawn at
// the raster position with the baseline there.
void KelSceneRenderer::MakeFont() {
    fontBase_ = glGenLists(255);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const int height = metrics.height();
    const int descent = metrics.descent();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<GLubyte> bits;
    for (int code = 0; code < 255; ++code) {
        glNewList(fontBase_ + GLuint(code), GL_COMPILE);
        if (code >= 32) {
            const QString text{QChar(char16_t(code))};
            const int advance = metrics.horizontalAdvance(text);
            const int width = std::max(1, advance);
            QImage image(width, height, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(0, metrics.ascent(), text);
            }
            const int rowBytes = (width + 7) / 8;
            bits.assign(std::size_t(rowBytes) * std::size_t(height), 0);
            for (int y = 0; y < height; ++y) {
                const auto* line =
                    reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - y));
                for (int x = 0; x < width; ++x)
                    if (qAlpha(line[x]) > 127)
                        bits[std::size_t(y * rowBytes + x / 8)] |= GLubyte(0x80 >> (x % 8));
            }
            glBitmap(width, height, 0.0f, float(descent), float(advance), 0.0f, bits.data());
        }
        glEndList();
    }
}

void KelSceneRenderer::DrawText(const KelVector& at, const std::string& text) {
    glRasterPos3d(at.x, at.y, at.z);
    glListBase(fontBase_);
    glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
}

void KelSceneRenderer::DrawFrame(const KelCamera& camera, const KelViewSettings& s,
                                 const KelRect& rect, const KelFrameOptions& options) {
    Initialise();
    submitted_ = 0;
    glViewport(rect.left, 0, rect.Width(), rect.Height());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawBackground(s, rect);
    drawnBodies_ = 0;
    const KelModelDoc& doc = model_->doc;
    if (doc.solids.empty() && doc.grid == nullptr) {
        glFinish();
        return;
    }
    ApplyCamera(camera);
    const float offset = (options.printing ? 20.0f : 5.0f) / float(camera.halfExtent);
    glPolygonOffset(offset, offset);
    DrawGrid();
    DrawAxis(camera, s, rect);
    DrawBodies(camera, s, rect, options);
    glLoadMatrixd(view_);
    if (!options.printing && s.clashes)
        DrawClashes(s);
    if (!options.printing && options.flyThrough)
        DrawSight(camera, rect);
    if (!options.printing)
        DrawGround(s);
    glPopMatrix();
    glFinish();
}

void KelSceneRenderer::DrawBackground(const KelViewSettings& s, const KelRect& rect) {
    float rgb[3];
    KelColourFloats(s.background, rgb);
    glClearColor(rgb[0], rgb[1], rgb[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);
    if (!s.graded)
        return;
    glDepthMask(GL_FALSE);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double x = 0, y = 0, w = rect.Width(), h = rect.Height();
    gluOrtho2D(x, w, y, h);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    auto colour = [](std::uint32_t c) {
        glColor3ub(GLubyte(c & 0xFF), GLubyte((c >> 8) & 0xFF), GLubyte((c >> 16) & 0xFF));
    };
    glBegin(GL_POLYGON);
    colour(s.gradedBottom);
    glVertex2d(x, y);
    glVertex2d(w, y);
    colour(s.gradedTop);
    glVertex2d(w, h);
    glVertex2d(x, h);
    glEnd();
    glDepthMask(GL_TRUE);
    glEnable(GL_LIGHTING);
}

void KelSceneRenderer::ApplyCamera(const KelCamera& camera) {
    const KelProjectionBounds b = camera.Bounds();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (camera.perspective)
        glFrustum(b.left, b.right, b.bottom, b.top, camera.nearPlane, camera.farPlane);
    else
        glOrtho(b.left, b.right, b.bottom, b.top, camera.nearPlane, camera.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    LookAt(camera, view_);
    glLoadMatrixd(view_);
}

void KelSceneRenderer::DrawGrid() {
    const KelGLGrid* grid = model_->doc.grid;
    if (grid == nullptr || !grid->visible)
        return;
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_STIPPLE);
    glColor3f(grid->colour[0], grid->colour[1], grid->colour[2]);
    for (std::size_t i = 0; i < grid->LineCount(); ++i) {
        const KelVector& a = grid->starts[i];
        const KelVector& b = grid->ends[i];
        glBegin(GL_LINES);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
        glEnd();
        DrawText(1.02 * a - 0.02 * b, grid->labels[i]);
    }
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LIGHTING);
}

void KelSceneRenderer::DrawAxis(const KelCamera& camera, const KelViewSettings& s,
                                const KelRect& rect) {
    if (!s.axis)
        return;
    glDisable(GL_LIGHTING);
    glLineWidth(2.0f);
    Colour3(s.axisColour);
    const int px = static_cast<int>(0.95 * rect.left + 0.05 * rect.right);
    const int py = static_cast<int>(0.05 * rect.top + 0.95 * rect.bottom);
    const KelVector offset = camera.PixelSideways(camera.nearPlane, px, py, rect);
    const double length = 0.08 * offset.Length();
    const KelVector b = (camera.eye - camera.target).Normalised();
    const KelVector o =
        camera.target + offset +
        ((camera.eye - camera.target).Length() - camera.nearPlane - 1.2 * length) * b;
    const KelVector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    glBegin(GL_LINES);
    for (const KelVector& a : axes) {
        const KelVector e = o + length * a;
        glVertex3d(o.x, o.y, o.z);
        glVertex3d(e.x, e.y, e.z);
    }
    glEnd();
    const char* names[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        DrawText(o + 1.1 * length * axes[i], names[i]);
    for (int i = 0; i < 3; ++i) {
        const KelVector base = o + 0.8 * length * axes[i];
        glPushMatrix();
        glTranslated(base.x, base.y, base.z);
        if (i == 0)
            glRotated(90.0, 0.0, 1.0, 0.0);
        else if (i == 1)
            glRotated(-90.0, 1.0, 0.0, 0.0);
        gluCylinder(static_cast<GLUquadric*>(quadric_), 0.08 * length, 0.0, 0.2 * length, 12, 1);
        glPopMatrix();
    }
    glLineWidth(1.0f);
    glEnable(GL_LIGHTING);
}

void KelSceneRenderer::DrawBodies(const KelCamera& camera, const KelViewSettings& s,
                                  const KelRect& rect, const KelFrameOptions& options) {
    const KelModelDoc& doc = model_->doc;
    const KelSceneGeometry& g = model_->geometry;
    KelCullTest test;
    test.minRadius = (options.printing ? 0.002 : options.moving ? 0.02 : 0.006) * camera.halfExtent;
    test.target = camera.target;
    test.axis = (camera.eye - camera.target).Normalised();
    test.viewRadius = camera.ViewRadius(options.printing ? camera.distance : camera.farPlane, rect);
    test.depthTest = !options.printing;
    test.eye = camera.eye;
    test.nearPlane = camera.nearPlane;
    test.farPlane = camera.farPlane;
    model_->tree->Cull(test, visible_);

    // The bodies to draw, fittings first, then the members stored at the front of the array, each
    // with its solid's range and its model-view matrices (one per placement), made once for all
    // passes. The products are taken in double precision and handed over in single, as OpenGL
    // keeps them.
    const int n = static_cast<int>(doc.bodies.size());
    const int first = std::clamp(doc.firstFittingIndex, 0, n);
    items_.clear();
    matrices_.clear();
    solidViews_.clear();
    drawnBodies_ = 0;
    const KelVector towardViewer = (camera.eye - camera.target).Normalised();
    auto take = [&](int i) {
        const KelGLBody& body = *doc.bodies[std::size_t(i)];
        if (!visible_[std::size_t(i)] || body.GetDisplayMode() == 0)
            return;
        ++drawnBodies_;
        if (body.Solid() == nullptr)
            return;
        DrawItem item;
        item.body = &body;
        item.range = &g.Range(body.Solid());
        item.firstMatrix = static_cast<std::uint32_t>(matrices_.size() / 16);
        KelForEachPlacement(body, [&](const KelPlacement& p) {
            double m[16];
            Multiply(view_, p, m);
            for (const double v : m)
                matrices_.push_back(static_cast<float>(v));
            solidViews_.push_back(KelViewOfSolid(p, camera.perspective, camera.eye, towardViewer));
        });
        item.matrixCount = static_cast<std::uint32_t>(matrices_.size() / 16) - item.firstMatrix;
        items_.push_back(item);
    };
    for (int i = first; i < n; ++i)
        take(i);
    for (int i = 0; i < first; ++i)
        take(i);

    float highlight[3], edge[3];
    KelColourFloats(s.highlightColour, highlight);
    KelColourFloats(s.edgeColour, edge);
    const bool translucent = s.memberTransparency < 0.99f;
    auto colourOf = [&](const KelGLBody& body, float c[3]) {
        if (body.GetHighlight() && !body.IsBoltGroup()) {
            std::copy(highlight, highlight + 3, c);
            return;
        }
        body.GetColour(c[0], c[1], c[2]);
    };
    // X-ray leaves the highlighted bodies opaque and draws the others faint.
    auto faint = [&](const KelGLBody& body) { return s.xray && !body.GetHighlight(); };
    auto isTranslucent = [&](const KelGLBody& body) {
        return (translucent && body.IsMember()) || faint(body);
    };
    auto alphaOf = [&](const KelGLBody& body) {
        return faint(body) ? std::min(kXrayAlpha, s.memberTransparency) : s.memberTransparency;
    };
    auto drawsOpaqueFaces = [&](const KelGLBody& body) {
        const int mode = body.GetDisplayMode();
        return (mode == 2 || mode == 3) && !isTranslucent(body);
    };
    auto drawsTranslucentFaces = [&](const KelGLBody& body) {
        const int mode = body.GetDisplayMode();
        return (mode == 2 || mode == 3) && isTranslucent(body);
    };
    indicesLeftOut_ = 0;
    const bool covering =
        leaveOutUncovered_ && ChooseCovered(drawsOpaqueFaces, drawsTranslucentFaces);
    // Faces are sent as the runs that can face the viewer (when `covering`, only those of their
    // triangles that can draw a pixel), or with `ownOrder` all of them in the solid's own order
    // (which decides what a translucent body shows of itself).
    auto draw = [&](const DrawItem& item, GLenum kind, bool ownOrder = false) {
        const KelSolidRange& r = *item.range;
        const std::uint32_t count = kind == GL_TRIANGLES ? r.triangleCount : r.lineCount;
        if (count == 0)
            return;
        for (std::uint32_t k = 0; k < item.matrixCount; ++k) {
            if (covering && kind == GL_TRIANGLES) {
                const Covered& c = covered_[item.firstMatrix + k];
                if (c.count == 0)
                    continue;
                glLoadMatrixf(&matrices_[16 * std::size_t(item.firstMatrix + k)]);
                DrawIndices(GL_TRIANGLES, r, c.offset, c.count, c.low, c.high, baseVertex_,
                            vertexBuffer_, normalBuffer_);
                Submitted(c.count);
                continue;
            }
            glLoadMatrixf(&matrices_[16 * std::size_t(item.firstMatrix + k)]);
            if (kind == GL_TRIANGLES && r.runCount > 0 && !ownOrder) {
                Submitted(DrawFacingRuns(r, solidViews_[item.firstMatrix + k]));
            } else if (kind == GL_TRIANGLES && r.blockCount > 0) {
                Submitted(DrawOwnOrder(r, solidViews_[item.firstMatrix + k]));
            } else {
                DrawSolidRange(kind, r, baseVertex_, vertexBuffer_, normalBuffer_);
                Submitted(count);
            }
        }
    };

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_SHORT, 0, nullptr);

    // Faces of the opaque bodies, lit. Their colours are opaque, so blending would give the same
    // pixels at the cost of reading each one first.
    glDisable(GL_BLEND);
    float last[3] = {-1.0f, -1.0f, -1.0f};
    if (covering && placed_) {
        DrawPlacedFaces(drawsOpaqueFaces, colourOf);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, covering ? coveredBuffer_ : triangleBuffer_);
        for (const DrawItem& item : items_) {
            const KelGLBody& body = *item.body;
            if (!drawsOpaqueFaces(body))
                continue;
            float c[3];
            colourOf(body, c);
            if (!std::equal(c, c + 3, last)) {
                glColor3fv(c);
                TakeColourAsMaterial();
                std::copy(c, c + 3, last);
            }
            draw(item, GL_TRIANGLES);
        }
    }

    // Edges of the opaque bodies, unlit: in the edge colour with the faces, else the body's.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_LIGHTING);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineBuffer_);
    if (!options.moving) {
        std::fill(last, last + 3, -1.0f);
        for (const DrawItem& item : items_) {
            const KelGLBody& body = *item.body;
            const int mode = body.GetDisplayMode();
            if ((mode != 1 && mode != 3) || isTranslucent(body))
                continue;
            float c[3];
            if (mode == 3)
                std::copy(edge, edge + 3, c);
            else
                colourOf(body, c);
            if (!std::equal(c, c + 3, last)) {
                glColor3fv(c);
                std::copy(c, c + 3, last);
            }
            draw(item, GL_LINES);
        }
    }

    glEnable(GL_BLEND);
    // Translucent members last, each with its faces and then its edges. State changes only where
    // a body needs it otherwise than the one before: bodies of one colour without edges share
    // their lighting, arrays, index buffer and material.
    if (translucent || s.xray) {
        bool lit = false;
        bool normals = false;
        GLuint bound = lineBuffer_;
        float current[4] = {-1.0f, -1.0f, -1.0f, -1.0f};  // the colour last given
        float material[4] = {-1.0f, -1.0f, -1.0f, -1.0f}; // the colour the material last took
        auto colour = [&](const float rgba[4]) {
            if (!std::equal(rgba, rgba + 4, current)) {
                glColor4fv(rgba);
                std::copy(rgba, rgba + 4, current);
            }
        };
        auto bind = [&](GLuint buffer) {
            if (buffer != bound) {
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
                bound = buffer;
            }
        };
        for (const DrawItem& item : items_) {
            const KelGLBody& body = *item.body;
            const int mode = body.GetDisplayMode();
            if (!isTranslucent(body))
                continue;
            float c[4];
            colourOf(body, c);
            c[3] = alphaOf(body);
            colour(c);
            if (mode == 2 || mode == 3) {
                if (!lit)
                    glEnable(GL_LIGHTING);
                lit = true;
                if (!std::equal(c, c + 4, material)) {
                    TakeColourAsMaterial();
                    std::copy(c, c + 4, material);
                }
                if (!normals)
                    glEnableClientState(GL_NORMAL_ARRAY);
                normals = true;
                bind(covering ? coveredBuffer_ : triangleBuffer_);
                draw(item, GL_TRIANGLES, true);
            }
            if ((mode == 1 || mode == 3) && !options.moving) {
                if (lit)
                    glDisable(GL_LIGHTING);
                lit = false;
                if (normals)
                    glDisableClientState(GL_NORMAL_ARRAY);
                normals = false;
                if (mode == 3) {
                    const float e[4] = {edge[0], edge[1], edge[2], faint(body) ? c[3] : 1.0f};
                    colour(e);
                }
                bind(lineBuffer_);
                draw(item, GL_LINES);
            }
        }
        if (normals)
            glDisableClientState(GL_NORMAL_ARRAY);
    }
    glEnable(GL_LIGHTING);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The one stretch of the solid's triangles that holds every run that can face the viewer and the
// fewest others; its runs follow each other, the last run being followed by the first ones again.
// Without runs, all the triangles.
KelSceneRenderer::Stretch KelSceneRenderer::FacingStretch(const KelSolidRange& r,
                                                          const KelSolidView& view) const {
    if (r.runCount == 0)
        return {0, r.triangleCount, 0, r.faceVertexCount - 1};
    const KelFacingRun* runs = model_->geometry.Runs(r);
    const KelVector centre{r.centre[0], r.centre[1], r.centre[2]};
    const std::uint32_t n = std::min<std::uint32_t>(r.runCount, kKelMaxFacingRuns);
    bool seen[kKelMaxFacingRuns];
    std::uint32_t wrapRuns = 0; // the runs repeated after the triangles
    for (std::uint32_t i = 0; i < n; ++i) {
        seen[i] = !KelRunFacesAway(runs[i], view, centre, r.radius);
        if (runs[i].firstIndex + runs[i].indexCount <= r.wrapCount)
            wrapRuns = i + 1;
    }
    // The least stretch starts and ends at runs seen: from a run seen, forward round the circle to
    // the last run seen before it comes round again, past the last run only as far as the runs
    // repeated after the triangles.
    std::uint32_t bestFirst = 0, bestLast = 0, bestCost = UINT32_MAX;
    for (std::uint32_t first = 0; first < n; ++first) {
        if (!seen[first])
            continue;
        std::uint32_t last = first;
        for (std::uint32_t k = first + 1; k < first + n; ++k)
            if (seen[k % n])
                last = k;
        if (last >= n + wrapRuns)
            continue;
        std::uint32_t cost = 0;
        for (std::uint32_t k = first; k <= last; ++k)
            cost += runs[k % n].indexCount;
        if (cost < bestCost) {
            bestFirst = first;
            bestLast = last;
            bestCost = cost;
        }
    }
    if (bestCost == UINT32_MAX || bestCost == 0)
        return {};
    Stretch stretch{runs[bestFirst].firstIndex, bestCost, UINT32_MAX, 0};
    for (std::uint32_t k = bestFirst; k <= bestLast; ++k) {
        stretch.low = std::min(stretch.low, runs[k % n].lowVertex);
        stretch.high = std::max(stretch.high, runs[k % n].highVertex);
    }
    return stretch;
}

// Chooses, for each placement of the bodies whose faces are drawn, the triangles that can draw a
// pixel, and puts them in the covered buffer: of the facing stretch for opaque faces, of the
// solid's own order for translucent ones. False, with nothing chosen, where the model's buffers
// cannot be read or the frame is multisampled.
template <class Opaque, class Translucent>
bool KelSceneRenderer::ChooseCovered(Opaque opaqueFaces, Translucent translucentFaces) {
    placed_ = false;
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers != 0 || buffers_->bytes[0] == 0 || buffers_->bytes[2] == 0)
        return false;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const auto* positions = static_cast<const float*>(
        glMapBufferRange(GL_ARRAY_BUFFER, 0, buffers_->bytes[0], GL_MAP_READ_BIT));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, triangleBuffer_);
    const auto* indices = static_cast<const unsigned char*>(
        glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, buffers_->bytes[2], GL_MAP_READ_BIT));
    // The normals only where opaque faces are placed on the processor.
    const std::int16_t* normals = nullptr;
    if (placeFacesOnProcessor_ && buffers_->bytes[1] > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
        normals = static_cast<const std::int16_t*>(
            glMapBufferRange(GL_ARRAY_BUFFER, 0, buffers_->bytes[1], GL_MAP_READ_BIT));
    }
    placed_ = normals != nullptr;
    auto unmap = [&] {
        if (normals != nullptr) {
            glBindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        if (indices != nullptr)
            glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        if (positions != nullptr)
            glUnmapBuffer(GL_ARRAY_BUFFER);
    };
    if (positions == nullptr || indices == nullptr) {
        unmap();
        placed_ = false;
        return false;
    }
    double projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    covered_.assign(matrices_.size() / 16, Covered{});
    // Chooses for the items [begin, end) into a part; offsets count from the part's first index.
    auto choose = [&](std::size_t begin, std::size_t end, CoveredPart& part) {
        part.used16 = part.used32 = 0;
        part.leftOut = 0;
        part.translucent = false;
        for (std::size_t i = begin; i < end; ++i) {
            const DrawItem& item = items_[i];
            const KelSolidRange& r = *item.range;
            const bool opaque = opaqueFaces(*item.body);
            if (r.triangleCount == 0 || (!opaque && !translucentFaces(*item.body)))
                continue;
            const float* solid = positions + 3 * std::size_t(r.vertexFirst);
            const unsigned char* triangles = indices + r.triangleOffset;
            for (std::uint32_t k = 0; k < item.matrixCount; ++k) {
                const std::uint32_t placement = item.firstMatrix + k;
                const KelSolidView& view = solidViews_[placement];
                // Opaque faces: the stretch that can face the viewer; translucent ones: the
                // stretches that give the solid's own order.
                std::uint32_t firsts[kMaxTriangleBlocks], counts[kMaxTriangleBlocks];
                std::uint32_t n = 0, low = 0, high = r.faceVertexCount - 1;
                if (opaque) {
                    const Stretch s = FacingStretch(r, view);
                    firsts[0] = s.first;
                    counts[0] = s.count;
                    n = s.count > 0 ? 1 : 0;
                    low = s.low;
                    high = s.high;
                } else {
                    n = OwnOrder(r, view, firsts, counts);
                }
                std::uint32_t sent = 0;
                for (std::uint32_t b = 0; b < n; ++b)
                    sent += counts[b];
                if (sent == 0)
                    continue;
                part.filter.Prepare(KelMakeWindowTransform(&matrices_[16 * std::size_t(placement)],
                                                           projection, viewport),
                                    solid, r.extent, low, high);
                Covered& c = covered_[placement];
                c.low = low;
                c.high = high;
                auto keep = [&](auto& out, std::size_t& used, auto* stretch) {
                    if (out.size() < used + sent)
                        out.resize(std::max(2 * out.size(), used + sent));
                    c.offset = used;
                    for (std::uint32_t b = 0; b < n; ++b)
                        used += part.filter.Keep(stretch + firsts[b], counts[b], out.data() + used);
                    c.count = static_cast<std::uint32_t>(used - c.offset);
                };
                if (r.indexBytes == 4)
                    keep(part.indices32, part.used32,
                         reinterpret_cast<const std::uint32_t*>(triangles));
                else
                    keep(part.indices16, part.used16,
                         reinterpret_cast<const std::uint16_t*>(triangles));
                part.leftOut += sent - c.count;
                part.translucent = part.translucent || !opaque;
            }
        }
    };
    // The second part, on a thread of its own, starts where about half the triangles have gone
    // before it; a view of few bodies is chosen in one part.
    std::uint64_t total = 0;
    for (const DrawItem& item : items_)
        total += std::uint64_t(item.range->triangleCount) * item.matrixCount;
    std::size_t split = items_.size();
    if (total >= kTwoThreadIndices) {
        std::uint64_t sum = 0;
        for (split = 0; split < items_.size() && 2 * sum < total; ++split)
            sum += std::uint64_t(items_[split].range->triangleCount) * items_[split].matrixCount;
    }
    // A failure (of memory) on either thread is passed on once both are done and the buffers are
    // given back.
    std::exception_ptr failures[2];
    auto chooseSafely = [&](std::size_t begin, std::size_t end, int p) {
        try {
            choose(begin, end, buffers_->parts[p]);
        } catch (...) {
            failures[p] = std::current_exception();
        }
    };
    CoveredPart* parts = buffers_->parts;
    parts[1].used16 = parts[1].used32 = 0;
    parts[1].leftOut = 0;
    parts[1].translucent = false;
    std::thread second;
    if (split < items_.size()) {
        try {
            second = std::thread(chooseSafely, split, items_.size(), 1);
        } catch (const std::system_error&) {
            // No thread to be had: this one chooses both parts.
        }
    }
    chooseSafely(0, split, 0);
    if (second.joinable())
        second.join();
    else if (split < items_.size())
        chooseSafely(split, items_.size(), 1);
    // The vertices and normals stay mapped while the opaque faces are placed (no draw reads them).
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    mappedPositions_ = positions;
    mappedNormals_ = normals;
    if (!placed_)
        UnmapPlacing();
    for (const std::exception_ptr& failure : failures)
        if (failure) {
            UnmapPlacing();
            placed_ = false;
            std::rethrow_exception(failure);
        }

    // The 16-bit indices of both parts, then from the next multiple of four bytes the 32-bit ones.
    const CoveredPart& a = parts[0];
    const CoveredPart& b = parts[1];
    const std::size_t start16[2] = {0, 2 * a.used16};
    const std::size_t bytes16 = 2 * (a.used16 + b.used16);
    const std::size_t start32[2] = {(bytes16 + 3) & ~std::size_t(3),
                                    ((bytes16 + 3) & ~std::size_t(3)) + 4 * a.used32};
    // Placed opaque faces are sent from the parts' arrays: the buffer is needed only for
    // translucent ones (and is emptied when there are none).
    const std::size_t bytes =
        placed_ && !a.translucent && !b.translucent ? 0 : start32[1] + 4 * b.used32;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, coveredBuffer_);
    if (bytes > 0 || coveredBytes_ > 0)
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    coveredBytes_ = bytes;
    for (int p = 0; p < 2 && bytes > 0; ++p) {
        const CoveredPart& part = parts[p];
        if (part.used16 > 0)
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(start16[p]),
                            GLsizeiptr(2 * part.used16), part.indices16.data());
        if (part.used32 > 0)
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(start32[p]),
                            GLsizeiptr(4 * part.used32), part.indices32.data());
    }
    indicesLeftOut_ = a.leftOut + b.leftOut;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const DrawItem& item = items_[i];
        const int p = i < split ? 0 : 1;
        const CoveredPart& part = parts[p];
        for (std::uint32_t k = 0; k < item.matrixCount; ++k) {
            Covered& c = covered_[item.firstMatrix + k];
            c.kept = item.range->indexBytes == 4
                         ? static_cast<const void*>(part.indices32.data() + c.offset)
                         : static_cast<const void*>(part.indices16.data() + c.offset);
            c.offset =
                item.range->indexBytes == 4 ? start32[p] + 4 * c.offset : start16[p] + 2 * c.offset;
        }
    }
    return true;
}

// Sends the stretch of the solid's triangles that can face the viewer. Returns the indices sent.
std::uint32_t KelSceneRenderer::DrawFacingRuns(const KelSolidRange& r, const KelSolidView& view) {
    const Stretch s = FacingStretch(r, view);
    if (s.count > 0)
        DrawTriangleStretch(r, s.first, s.count, s.low, s.high, baseVertex_, vertexBuffer_,
                            normalBuffer_);
    return s.count;
}

// The stretches of a solid's triangle indices that give its own order: its blocks in turn, but
// for those whose runs all face away from the viewer, a block that follows the one before in both
// orders (those between being left out) joined to it. Without blocks, all its triangles. Returns
// how many, at most kMaxTriangleBlocks.
std::uint32_t KelSceneRenderer::OwnOrder(const KelSolidRange& r, const KelSolidView& view,
                                         std::uint32_t* firsts, std::uint32_t* counts) const {
    if (r.blockCount == 0) {
        firsts[0] = 0;
        counts[0] = r.triangleCount;
        return r.triangleCount > 0 ? 1 : 0;
    }
    const KelTriangleBlock* blocks = model_->geometry.Blocks(r);
    const KelFacingRun* runs = model_->geometry.Runs(r);
    const KelVector centre{r.centre[0], r.centre[1], r.centre[2]};
    bool seen[kKelMaxFacingRuns];
    const std::uint32_t runCount = std::min<std::uint32_t>(r.runCount, kKelMaxFacingRuns);
    for (std::uint32_t i = 0; i < runCount; ++i)
        seen[i] = !KelRunFacesAway(runs[i], view, centre, r.radius);
    std::uint32_t n = 0;
    const std::uint32_t blockCount = std::min<std::uint32_t>(r.blockCount, kMaxTriangleBlocks);
    for (std::uint32_t b = 0; b < blockCount; ++b) {
        const std::uint32_t first = blocks[b].firstIndex;
        const std::uint32_t end = first + blocks[b].indexCount;
        bool show = runCount == 0;
        for (std::uint32_t i = 0; i < runCount && !show; ++i)
            show = seen[i] && runs[i].firstIndex < end &&
                   first < runs[i].firstIndex + runs[i].indexCount;
        if (!show)
            continue;
        if (n > 0 && firsts[n - 1] + counts[n - 1] == first) {
            counts[n - 1] += blocks[b].indexCount;
            continue;
        }
        firsts[n] = first;
        counts[n] = blocks[b].indexCount;
        ++n;
    }
    return n;
}

// Sends a solid's triangles in their own order (see OwnOrder). Returns the indices sent.
std::uint32_t KelSceneRenderer::DrawOwnOrder(const KelSolidRange& r, const KelSolidView& view) {
    std::uint32_t firsts[kMaxTriangleBlocks], counts[kMaxTriangleBlocks];
    const std::uint32_t n = OwnOrder(r, view, firsts, counts);
    std::uint32_t sent = 0;
    for (std::uint32_t k = 0; k < n; ++k)
        sent += counts[k];
    if (!baseVertex_) {
        for (std::uint32_t k = 0; k < n; ++k)
            DrawTriangleStretch(r, firsts[k], counts[k], 0, r.faceVertexCount - 1, false,
                                vertexBuffer_, normalBuffer_);
        return sent;
    }
    GLsizei sizes[kMaxTriangleBlocks];
    const GLvoid* offsets[kMaxTriangleBlocks];
    GLint bases[kMaxTriangleBlocks];
    for (std::uint32_t k = 0; k < n; ++k) {
        sizes[k] = GLsizei(counts[k]);
        offsets[k] = reinterpret_cast<const GLvoid*>(r.triangleOffset + firsts[k] * r.indexBytes);
        bases[k] = GLint(r.vertexFirst);
    }
    if (n > 0)
        glMultiDrawElementsBaseVertex(GL_TRIANGLES, sizes,
                                      r.indexBytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                      offsets, GLsizei(n), bases);
    return sent;
}

void KelSceneRenderer::UnmapPlacing() {
    if (mappedNormals_ != nullptr) {
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    if (mappedPositions_ != nullptr) {
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    mappedNormals_ = nullptr;
    mappedPositions_ = nullptr;
}

// The chosen opaque faces placed in the view's coordinates a piece at a time, each piece sent as
// one draw for each run of bodies of one colour, with no matrix of their own. A piece stays in the
// processor's cache, and the rasteriser's threads start on it while the next is placed.
template <class Opaque, class Colour>
void KelSceneRenderer::DrawPlacedFaces(Opaque opaqueFaces, Colour colourOf) {
    constexpr std::size_t kPieceVertices = std::size_t(1) << 13;
    constexpr std::size_t kPieceIndices = std::size_t(1) << 14;
    KelPlacedFaces& placed = buffers_->placed;
    placed.Clear();
    glBindBuffer(GL_ARRAY_BUFFER, buffers_->ids[4]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_->ids[5]);
    glLoadIdentity();
    // The buffers only grow: the driver has taken a draw's vertices and indices when it returns.
    auto fit = [this](GLenum target, int which, std::size_t bytes) {
        if (buffers_->bytes[which] < GLsizeiptr(bytes)) {
            buffers_->bytes[which] = GLsizeiptr(bytes);
            glBufferData(target, buffers_->bytes[which], nullptr, GL_STREAM_DRAW);
        }
    };
    auto send = [&] {
        const std::size_t indices = placed.IndexCount();
        if (indices == 0)
            return;
        const std::size_t vertexBytes = 3 * sizeof(float) * placed.VertexCount();
        fit(GL_ARRAY_BUFFER, 4, 2 * std::max(vertexBytes, 3 * sizeof(float) * kPieceVertices));
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), placed.Positions());
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(vertexBytes), GLsizeiptr(vertexBytes),
                        placed.Normals());
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const GLvoid*>(vertexBytes));
        const std::size_t indexBytes = sizeof(std::uint32_t) * indices;
        fit(GL_ELEMENT_ARRAY_BUFFER, 5,
            std::max(indexBytes, sizeof(std::uint32_t) * kPieceIndices));
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), placed.Indices());
        glDrawRangeElements(GL_TRIANGLES, 0, GLuint(placed.VertexCount() - 1), GLsizei(indices),
                            GL_UNSIGNED_INT, nullptr);
        Submitted(std::uint32_t(indices));
        placed.Clear();
    };
    try {
        float last[3] = {-1.0f, -1.0f, -1.0f};
        for (const DrawItem& item : items_) {
            if (!opaqueFaces(*item.body))
                continue;
            const KelSolidRange& r = *item.range;
            const float* positions = mappedPositions_ + 3 * std::size_t(r.vertexFirst);
            const std::int16_t* normals = mappedNormals_ + 3 * std::size_t(r.vertexFirst);
            float c[3];
            colourOf(*item.body, c);
            for (std::uint32_t k = 0; k < item.matrixCount; ++k) {
                const Covered& covered = covered_[item.firstMatrix + k];
                if (covered.count == 0)
                    continue;
                if (!std::equal(c, c + 3, last)) {
                    send();
                    glColor3fv(c);
                    TakeColourAsMaterial();
                    std::copy(c, c + 3, last);
                }
                const std::size_t span = std::size_t(covered.high - covered.low) + 1;
                if (placed.VertexCount() + std::min<std::size_t>(span, covered.count) >
                        kPieceVertices ||
                    placed.IndexCount() + covered.count > kPieceIndices)
                    send();
                const float* modelView = &matrices_[16 * std::size_t(item.firstMatrix + k)];
                if (r.indexBytes == 4)
                    placed.Add(modelView, positions, normals, covered.low, covered.high,
                               static_cast<const std::uint32_t*>(covered.kept), covered.count);
                else
                    placed.Add(modelView, positions, normals, covered.low, covered.high,
                               static_cast<const std::uint16_t*>(covered.kept), covered.count);
            }
        }
        send();
    } catch (...) {
        UnmapPlacing();
        throw;
    }
    UnmapPlacing();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
    glNormalPointer(GL_SHORT, 0, nullptr);
}

void KelSceneRenderer::Submitted(std::uint32_t indices) {
    // A software rasteriser (Mesa's llvmpipe) starts on what was sent only when it is flushed:
    // flushed every so many primitives, its threads draw them while the next ones are being sent,
    // instead of all of them after the last.
    constexpr std::uint32_t kFlushEvery = 60000;
    submitted_ += indices;
    if (submitted_ >= kFlushEvery) {
        glFlush();
        submitted_ = 0;
    }
}

void KelSceneRenderer::DrawClashes(const KelViewSettings& s) {
    glDisable(GL_DEPTH_TEST);
    for (const KelGLClash* clash : model_->doc.clashes) {
        glDisable(GL_LIGHTING);
        Colour3(s.clashColour);
        DrawText(clash->position, clash->label);
        glEnable(GL_LIGHTING);
    }
    glEnable(GL_DEPTH_TEST);
}

void KelSceneRenderer::DrawSight(const KelCamera& camera, const KelRect& rect) {
    const int cx = rect.CentreX();
    const int cy = rect.CentreY();
    KelVector points[24];
    for (int i = 0; i < 24; ++i) {
        const double a = i * 6.283185308 / 24;
        points[i] = camera.eye +
                    camera.PixelToWorld(camera.nearPlane, cx + static_cast<int>(150 * std::cos(a)),
                                        cy + static_cast<int>(150 * std::sin(a)), rect);
    }
    glDisable(GL_LIGHTING);
    glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
    glBegin(GL_LINE_LOOP);
    for (const KelVector& p : points)
        glVertex3d(p.x, p.y, p.z);
    glEnd();
    glBegin(GL_LINES);
    for (int i : {6, 18, 0, 12})
        glVertex3d(points[i].x, points[i].y, points[i].z);
    glEnd();
    glEnable(GL_LIGHTING);
}

void KelSceneRenderer::DrawGround(const KelViewSettings& s) {
    if (!s.ground)
        return;
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    const std::uint32_t c = s.groundColour;
    glColor4ub(GLubyte(c & 0xFF), GLubyte((c >> 8) & 0xFF), GLubyte((c >> 16) & 0xFF), 220);
    TakeColourAsMaterial();
    const KelVector& lo = model_->boxMin;
    const KelVector& hi = model_->boxMax;
    const double z = model_->doc.groundElevation;
    glBegin(GL_POLYGON);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glVertex3d(lo.x - 100000, lo.y - 100000, z);
    glVertex3d(hi.x + 100000, lo.y - 100000, z);
    glVertex3d(hi.x + 100000, hi.y + 100000, z);
    glVertex3d(lo.x - 100000, hi.y + 100000, z);
    glEnd();
}
