/*
 * Renders frames into a framebuffer object and reads them back as images. All living views hold
 * one shared host with the context and its surface, and each view has its own renderer. Every use
 * of OpenGL objects is bracketed by MakeCurrent and doneCurrent, in the constructor, in Render and
 * in the destructor.
 */
#include "keloffscreenview.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <map>
#include <utility>

void KelSetDefaultSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

// The context every view draws with, on its off-screen surface, and the framebuffer objects of the
// sizes views draw at. It lives while any view does.
struct KelGLHost {
    // Declared before the context, so the context is destroyed first, while its surface still
    // exists.
    QOffscreenSurface surface;
    QOpenGLContext context;
    bool valid = false;
    // Weak, so a framebuffer goes with the last view of its size; an expired entry is filled again
    // on the next request.
    std::map<std::pair<int, int>, std::weak_ptr<QOpenGLFramebufferObject>> framebuffers;

    KelGLHost() {
        surface.setFormat(QSurfaceFormat::defaultFormat());
        surface.create();
        context.setFormat(QSurfaceFormat::defaultFormat());
        valid = surface.isValid() && context.create();
    }
    bool MakeCurrent() { return valid && context.makeCurrent(&surface); }

    // The framebuffer object of that size, made when no view has one (the context is current).
    std::shared_ptr<QOpenGLFramebufferObject> Framebuffer(int width, int height) {
        std::weak_ptr<QOpenGLFramebufferObject>& slot = framebuffers[{width, height}];
        std::shared_ptr<QOpenGLFramebufferObject> fbo = slot.lock();
        if (!fbo) {
            fbo = std::make_shared<QOpenGLFramebufferObject>(
                width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
            // The slot stays empty on failure, so a later call tries again.
            if (!fbo->isValid())
                return {};
            slot = fbo;
        }
        return fbo;
    }
};

namespace {
// The static pointer is weak so that the host ends with the last view instead of lasting until
// program exit; the next view after that makes a new one.
std::shared_ptr<KelGLHost> TheHost() {
    static std::weak_ptr<KelGLHost> host;
    std::shared_ptr<KelGLHost> h = host.lock();
    if (!h) {
        h = std::make_shared<KelGLHost>();
        host = h;
    }
    return h;
}
} // namespace

KelOffscreenView::KelOffscreenView(std::shared_ptr<const KelSceneModel> model) {
    host_ = TheHost();
    // On failure renderer_ stays null and the error text makes IsValid() false, which Render
    // checks first.
    if (!host_->MakeCurrent()) {
        error_ = QStringLiteral("No OpenGL context could be created (is there an X display?)");
        return;
    }
    // One context for all: the model's buffers are made once for every view of it.
    renderer_ = std::make_unique<KelSceneRenderer>(std::move(model), true);
    renderer_->Initialise();
    host_->context.doneCurrent();
}

// The renderer's destructor deletes OpenGL objects, so both members are released here by hand
// while the context is current, not by the implicit destruction that follows.
KelOffscreenView::~KelOffscreenView() {
    if (host_ && host_->MakeCurrent()) {
        renderer_.reset();
        fbo_.reset();
        host_->context.doneCurrent();
    }
}

QImage KelOffscreenView::Render(const KelCamera& camera, const KelViewSettings& settings, int width,
                                int height, const KelFrameOptions& options) {
    if (!IsValid() || width <= 0 || height <= 0 || !host_->MakeCurrent())
        return {};
    if (!fbo_ || fbo_->width() != width || fbo_->height() != height) {
        // Let go before the new size is requested, so that a framebuffer no other view shares is
        // freed first and two sizes are not held at once.
        fbo_.reset();
        fbo_ = host_->Framebuffer(width, height);
        if (!fbo_) {
            host_->context.doneCurrent();
            return {};
        }
    }
    fbo_->bind();
    renderer_->DrawFrame(camera, settings, KelRect{0, 0, width, height}, options);
    QImage image = fbo_->toImage();
    fbo_->release();
    host_->context.doneCurrent();
    // RGB32 ignores the alpha that blending leaves in the framebuffer, so the picture is opaque.
    return image.convertToFormat(QImage::Format_RGB32);
}
