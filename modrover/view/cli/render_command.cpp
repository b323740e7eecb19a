/*
 * Draws one still picture of a model and saves it as PNG. The arguments are parsed in full first,
 * then the model is loaded, and only then is the application object made, so bad usage (status 2)
 * and a refused file or view number (status 1) end before any graphics start. The camera comes
 * from a stored view record or from a standard direction fitted to the model box, and the
 * off-screen view turns camera and settings into the image.
 */
#include <QGuiApplication>
#include <QSaveFile>

#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "kelcamera.h"
#include "kelglbody.h"
#include "keloffscreenview.h"
#include "kelscenemodel.h"
#include "kelviewparams.h"
#include "kelviewsettings.h"
#include "modeldoc.h"
#include "modelmessages.h"
#include "view_commands.h"

namespace {

int Usage() {
    std::cerr << "usage: modrover-cli render FILE OUT.png [--view N | --direction NAME] "
                 "[--size WxH] [--mode wire|hidden|shaded|transparent]\n";
    return 2;
}

// The whole string has to be a number: "12" passes, while "12x" and "" fail because characters are
// left over or none are read.
bool ParseInt(const std::string& s, int& value) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

class PrintedMessages : public KelMessages {
public:
    void Message(const std::string& text) override { std::cerr << text << "\n"; }
};

struct RenderArgs {
    std::string file;
    std::string out;
    int view = 0; // 1-based stored view record, 0 for none
    std::string direction = "iso1";
    int width = 1280;
    int height = 800;
    std::string mode;
};

// Options come in pairs of key and value after the two file names, so a key without a value fails.
// A repeated option overwrites the earlier one.
bool Parse(const std::vector<std::string>& args, RenderArgs& r) {
    if (args.size() < 2)
        return false;
    r.file = args[0];
    r.out = args[1];
    bool directionGiven = false;
    for (std::size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return false;
        const std::string& key = args[i];
        const std::string& value = args[i + 1];
        if (key == "--view") {
            if (!ParseInt(value, r.view) || r.view < 1)
                return false;
        } else if (key == "--direction") {
            if (KelFindViewDirection(value.c_str()) == nullptr)
                return false;
            r.direction = value;
            directionGiven = true;
        } else if (key == "--size") {
            // Split at the first x: "1280x800" gives 1280 and 800, while "800x600x2" fails because
            // "600x2" is not a whole number.
            const auto x = value.find('x');
            if (x == std::string::npos || !ParseInt(value.substr(0, x), r.width) ||
                !ParseInt(value.substr(x + 1), r.height) || r.width < 1 || r.height < 1 ||
                r.width > 16384 || r.height > 16384)
                return false;
        } else if (key == "--mode") {
            if (value != "wire" && value != "hidden" && value != "shaded" && value != "transparent")
                return false;
            r.mode = value;
        } else {
            return false;
        }
    }
    // A stored view and a direction exclude each other. The flag is needed because r.direction
    // holds "iso1" even when no direction was given.
    return !(r.view != 0 && directionGiven);
}

} // namespace

int RunRenderCommand(const std::vector<std::string>& args) {
    RenderArgs r;
    if (!Parse(args, r))
        return Usage();
    PrintedMessages messages;
    KelMessagesGuard guard(messages);
    KelModelDoc doc;
    if (!doc.Open(r.file))
        return 1;
    if (r.view > static_cast<int>(doc.viewRecords.size())) {
        std::cerr << "The model has " << doc.viewRecords.size() << " stored views.\n";
        return 1;
    }

    KelSetDefaultSurfaceFormat();
    // QGuiApplication keeps references to argc and argv, which must stay valid as long as it
    // exists; static storage ensures that.
    static int argc = 1;
    static char name[] = "modrover-cli";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    // 1 draws edges, 2 faces, 3 faces with edges. "transparent" and no mode give -1, which leaves
    // each body its own display mode.
    const int mode = r.mode == "wire" ? 1 : r.mode == "hidden" ? 3 : r.mode == "shaded" ? 2 : -1;
    if (mode >= 0)
        for (KelGLBody* body : doc.bodies)
            body->SetDisplayMode(mode);
    auto model = std::make_shared<KelSceneModel>(doc);
    KelViewSettings settings;
    // Below the 0.99 at which the renderer starts to treat members as translucent.
    if (r.mode == "transparent")
        settings.memberTransparency = 0.5f;
    if (doc.clashes.empty())
        settings.clashes = false;
    KelCamera camera;
    camera.SetAspect(r.width, r.height);
    const KelRect rect{0, 0, r.width, r.height};
    if (r.view > 0) {
        const KelViewParams& record = *doc.viewRecords[std::size_t(r.view - 1)];
        settings.TakeRecord(record);
        camera.Restore(record);
    } else {
        // A direction from the command line was already looked up in Parse, so an unknown name
        // does not get this far.
        const KelViewDirection* d = KelFindViewDirection(r.direction.c_str());
        camera.SetDirection(d->right, d->up);
        if (model->hasBox)
            camera.Fit(model->boxMin, model->boxMax, rect);
    }

    KelOffscreenView view(model);
    if (!view.IsValid()) {
        std::cerr << view.Error().toStdString() << "\n";
        return 1;
    }
    const QImage image = view.Render(camera, settings, r.width, r.height, KelFrameOptions{});
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing picture as it was.
    QSaveFile file(QString::fromStdString(r.out));
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") ||
        !file.commit()) {
        std::cerr << "Cannot write the file \"" << r.out << "\".\n";
        return 1;
    }
    return 0;
}
