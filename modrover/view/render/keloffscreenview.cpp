#include "keloffscreenview.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QSurfaceFormat>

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

namespace {
// The context every view's context shares its objects with, so that the views of one model keep
// its vertex buffers once. It lives as long as the application object.
QOpenGLContext* ShareRoot() {
    static QPointer<QOpenGLContext> root;
    if (root.isNull() && QCoreApplication::instance() != nullptr) {
        auto* context = new QOpenGLContext(QCoreApplication::instance());
        context->setFormat(QSurfaceFormat::defaultFormat());
        if (context->create())
            root = context;
        else
            delete context;
    }
    return root.data();
}
} // namespace

KelOffscreenView::KelOffscreenView(std::shared_ptr<const KelSceneModel> model) {
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(QSurfaceFormat::defaultFormat());
    surface_->create();
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(QSurfaceFormat::defaultFormat());
    QOpenGLContext* root = ShareRoot();
    if (root != nullptr)
        context_->setShareContext(root);
    if (!surface_->isValid() || !context_->create() || !context_->makeCurrent(surface_.get())) {
        error_ = QStringLiteral("No OpenGL context could be created (is there an X display?)");
        return;
    }
    // Objects are shared only when the context really joined the root's group.
    const bool shared = root != nullptr && QOpenGLContext::areSharing(context_.get(), root);
    renderer_ = std::make_unique<KelSceneRenderer>(std::move(model), shared);
    renderer_->Initialise();
    context_->doneCurrent();
}

KelOffscreenView::~KelOffscreenView() {
    if (context_ && context_->makeCurrent(surface_.get())) {
        renderer_.reset();
        fbo_.reset();
        context_->doneCurrent();
    }
}

QImage KelOffscreenView::Render(const KelCamera& camera, const KelViewSettings& settings, int width,
                                int height, const KelFrameOptions& options) {
    if (!IsValid() || width <= 0 || height <= 0 || !context_->makeCurrent(surface_.get()))
        return {};
    if (!fbo_ || fbo_->width() != width || fbo_->height() != height) {
        fbo_.reset();
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(
            width, height, QOpenGLFramebufferObject::CombinedDepthStencil);
        if (!fbo_->isValid()) {
            fbo_.reset();
            context_->doneCurrent();
            return {};
        }
    }
    fbo_->bind();
    renderer_->DrawFrame(camera, settings, KelRect{0, 0, width, height}, options);
    QImage image = fbo_->toImage();
    fbo_->release();
    context_->doneCurrent();
    // In place: the frame is not copied once more.
    image.convertTo(QImage::Format_RGB32);
    return image;
}
