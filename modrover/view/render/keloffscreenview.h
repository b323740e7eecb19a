#pragma once
// Frames drawn without a window: a framebuffer object of the wanted size, read back as an image.
// Used by the program's views, printing and `modrover-cli render`. Views draw one at a time on the
// user-interface thread, so they all draw with one context on one off-screen surface: a further
// view keeps no context, model buffers or font of its own, and views of one size share their
// framebuffer object.

#include <QImage>
#include <QString>
#include <memory>

#include "kelscenerenderer.h"

class KelSceneModel;
class QOpenGLFramebufferObject;
struct KelGLHost;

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
    KelSceneRenderer* Renderer() { return renderer_.get(); }

private:
    QString error_;
    std::shared_ptr<KelGLHost> host_;
    std::shared_ptr<QOpenGLFramebufferObject> fbo_;
    std::unique_ptr<KelSceneRenderer> renderer_;
};
