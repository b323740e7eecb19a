#pragma once
// Frames drawn without a window: an off-screen surface and a framebuffer object of the wanted
// size, read back as an image. Used by the program's views, printing and `modrover-cli render`.

#include <QImage>
#include <QString>
#include <memory>

#include "kelscenerenderer.h"

class KelSceneModel;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

// The context every view asks for: OpenGL 2.1, compatibility profile, depth and stencil. Called
// before the application object is made.
void KelSetDefaultSurfaceFormat();

class KelOffscreenView {
public:
    explicit KelOffscreenView(std::shared_ptr<const KelSceneModel> model);
    ~KelOffscreenView();
    KelOffscreenView(const KelOffscreenView&) = delete;
    KelOffscreenView& operator=(const KelOffscreenView&) = delete;

    // False when no OpenGL context could be made; Error() tells why.
    bool IsValid() const { return error_.isEmpty(); }
    const QString& Error() const { return error_; }

    // One frame of width x height pixels; a null image on failure.
    QImage Render(const KelCamera& camera, const KelViewSettings& settings, int width, int height,
                  const KelFrameOptions& options);
    const KelSceneRenderer* Renderer() const { return renderer_.get(); }

private:
    QString error_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    std::unique_ptr<KelSceneRenderer> renderer_;
};
