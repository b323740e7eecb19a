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
#include <map>

#include "kelbodyinstances.h"
#include "kelglbody.h"
#include "kelglclash.h"
#include "kelglgrid.h"
#include "kelscenemodel.h"
#include "kelviewsettings.h"
#include "modeldoc.h"

namespace {

// How much of a body X-ray leaves visible.
constexpr float kXrayAlpha = 0.15f;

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

// Draws a solid's triangles or edge lines from the bound buffers. Its indices count from its
// first vertex: the base vertex of GL 3.2 adds it where the context has one, else the vertex and
// normal pointers are moved to that vertex.
void DrawSolidRange(GLenum kind, const KelSolidRange& r, bool baseVertex, GLuint vertexBuffer,
                    GLuint normalBuffer) {
    const bool triangles = kind == GL_TRIANGLES;
    const GLsizei count = GLsizei(triangles ? r.triangleCount : r.lineCount);
    // Only the vertices the primitives use, so that no other vertex is transformed and lit: faces
    // use the solid's first vertices, edges those and any after them.
    const GLuint high = (triangles ? r.faceVertexCount : r.vertexCount) - 1;
    const GLenum type = r.indexBytes == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const auto* offset =
        reinterpret_cast<const GLvoid*>(triangles ? r.triangleOffset : r.lineOffset);
    if (baseVertex) {
        glDrawRangeElementsBaseVertex(kind, 0, high, count, type, offset, GLint(r.vertexFirst));
        return;
    }
    const auto at = [&r](std::size_t bytes) {
        return reinterpret_cast<const GLvoid*>(bytes * r.vertexFirst);
    };
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, 0, at(3 * sizeof(GLfloat)));
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
    glNormalPointer(GL_SHORT, 0, at(3 * sizeof(GLshort)));
    glDrawRangeElements(kind, 0, high, count, type, offset);
}

} // namespace

KelSceneRenderer::KelSceneRenderer(std::shared_ptr<const KelSceneModel> model, bool shareBuffers)
    : model_(std::move(model)), shareBuffers_(shareBuffers) {}

// The buffers of one model, shared by every context of the share group that draws it; freed with
// the last renderer of the model (a context of the group is then current).
struct KelSceneRenderer::Buffers {
    GLuint ids[4] = {0, 0, 0, 0}; // vertices, normals, triangle indices, line indices
    ~Buffers() { glDeleteBuffers(4, ids); }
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
        glGenBuffers(4, buffers_->ids);
        auto upload = [](GLenum target, GLuint buffer, auto& data) {
            glBindBuffer(target, buffer);
            const GLsizeiptr item = sizeof(data[0]);
            glBufferData(target, GLsizeiptr(data.size()) * item, nullptr, GL_STATIC_DRAW);
            GLintptr at = 0;
            for (std::size_t c = 0; c < data.ChunkCount(); ++c) {
                const GLsizeiptr bytes = GLsizeiptr(data.ChunkSize(c)) * item;
                glBufferSubData(target, at, bytes, data.Chunk(c));
                data.ReleaseChunk(c);
                at += bytes;
            }
        };
        upload(GL_ARRAY_BUFFER, buffers_->ids[0], arrays->positions);
        upload(GL_ARRAY_BUFFER, buffers_->ids[1], arrays->normals);
        upload(GL_ELEMENT_ARRAY_BUFFER, buffers_->ids[2], arrays->triangleIndices);
        upload(GL_ELEMENT_ARRAY_BUFFER, buffers_->ids[3], arrays->lineIndices);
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

    // Fittings first, then the members stored at the front of the array.
    const int n = static_cast<int>(doc.bodies.size());
    const int first = std::clamp(doc.firstFittingIndex, 0, n);
    std::vector<int> order;
    order.reserve(std::size_t(n));
    for (int i = first; i < n; ++i)
        if (visible_[std::size_t(i)] && doc.bodies[std::size_t(i)]->GetDisplayMode() != 0)
            order.push_back(i);
    for (int i = 0; i < first; ++i)
        if (visible_[std::size_t(i)] && doc.bodies[std::size_t(i)]->GetDisplayMode() != 0)
            order.push_back(i);
    drawnBodies_ = static_cast<int>(order.size());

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
    double m[16];
    auto draw = [&](const KelGLBody& body, GLenum kind) {
        const KelSolidRange& r = g.Range(body.Solid());
        const std::uint32_t count = kind == GL_TRIANGLES ? r.triangleCount : r.lineCount;
        if (count == 0)
            return;
        KelForEachPlacement(body, [&](const KelPlacement& p) {
            Multiply(view_, p, m);
            glLoadMatrixd(m);
            DrawSolidRange(kind, r, baseVertex_, vertexBuffer_, normalBuffer_);
        });
    };

    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_SHORT, 0, nullptr);

    // Faces of the opaque bodies, lit.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, triangleBuffer_);
    float last[3] = {-1.0f, -1.0f, -1.0f};
    for (int i : order) {
        const KelGLBody& body = *doc.bodies[std::size_t(i)];
        const int mode = body.GetDisplayMode();
        if ((mode != 2 && mode != 3) || isTranslucent(body) || body.Solid() == nullptr)
            continue;
        float c[3];
        colourOf(body, c);
        if (!std::equal(c, c + 3, last)) {
            glColor3fv(c);
            TakeColourAsMaterial();
            std::copy(c, c + 3, last);
        }
        draw(body, GL_TRIANGLES);
    }

    // Edges of the opaque bodies, unlit: in the edge colour with the faces, else the body's.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_LIGHTING);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineBuffer_);
    if (!options.moving) {
        std::fill(last, last + 3, -1.0f);
        for (int i : order) {
            const KelGLBody& body = *doc.bodies[std::size_t(i)];
            const int mode = body.GetDisplayMode();
            if ((mode != 1 && mode != 3) || isTranslucent(body) || body.Solid() == nullptr)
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
            draw(body, GL_LINES);
        }
    }

    // Translucent members last, each with its faces and then its edges.
    if (translucent || s.xray) {
        for (int i : order) {
            const KelGLBody& body = *doc.bodies[std::size_t(i)];
            const int mode = body.GetDisplayMode();
            if (!isTranslucent(body) || body.Solid() == nullptr)
                continue;
            float c[3];
            colourOf(body, c);
            glColor4f(c[0], c[1], c[2], alphaOf(body));
            if (mode == 2 || mode == 3) {
                glEnable(GL_LIGHTING);
                TakeColourAsMaterial();
                glEnableClientState(GL_NORMAL_ARRAY);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, triangleBuffer_);
                draw(body, GL_TRIANGLES);
                glDisableClientState(GL_NORMAL_ARRAY);
                glDisable(GL_LIGHTING);
            }
            if ((mode == 1 || mode == 3) && !options.moving) {
                if (mode == 3 && faint(body))
                    glColor4f(edge[0], edge[1], edge[2], alphaOf(body));
                else if (mode == 3)
                    glColor3fv(edge);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, lineBuffer_);
                draw(body, GL_LINES);
            }
        }
    }
    glEnable(GL_LIGHTING);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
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
