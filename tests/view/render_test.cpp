// Frames drawn off screen (OpenGL under Xvfb) checked by their pixels: against small baseline
// images with a tolerance, and by the colours where the picture must show something exact.
//
// Tolerance: a pixel matches when no channel differs by more than 16 (of 255); an image matches
// when at most 0.5 % of its pixels do not (the rasteriser's and the font's last pixels vary
// between Mesa builds). Set VIEWER_UPDATE_BASELINES=1 to write the baselines afresh.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "kelcamera.h"
#include "kelglclash.h"
#include "kelglfittings.h"
#include "kelglmark.h"
#include "kelglmember.h"
#include "keloffscreenview.h"
#include "kelscenemodel.h"
#include "kelviewsettings.h"
#include "modeldoc.h"
#include "samplebuild.h"

#ifndef VIEW_BASELINES
#error VIEW_BASELINES names the folder of the baseline images
#endif

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

// A horizontal I-beam 2000 long along X (a member) above a 600 x 600 plate, and a clash label.
struct Scene {
    KelModelDoc doc;
    KelGLMember* beam = nullptr;
    KelGLPlate* plate = nullptr;
    std::shared_ptr<KelSceneModel> model;

    explicit Scene(bool withClash = false) {
        auto* mark = new KelGLMark("B1", "UB", "S355");
        ExtrudeProfile(*mark, ISectionProfile(300, 160, 10, 16), {}, 2000);
        doc.solids.push_back(mark);
        auto* plateMark = new KelGLMark("P1", "PL", "S275");
        ExtrudeProfile(*plateMark, RectangleProfile(-300, -300, 300, 300), {}, 20);
        doc.solids.push_back(plateMark);
        beam = new KelGLMember(1);
        beam->SetSolid(mark);
        // Along X, web vertical: profile x -> world Y, profile y -> world Z.
        beam->SetPlacement({-1000, 0, 300}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
        beam->SetColour(0.8f, 0.2f, 0.2f);
        doc.bodies.push_back(beam);
        plate = new KelGLPlate;
        plate->SetSolid(plateMark);
        plate->SetPlacement({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        plate->SetColour(0.2f, 0.8f, 0.2f);
        doc.bodies.push_back(plate);
        doc.firstFittingIndex = 1;
        if (withClash)
            doc.clashes.push_back(new KelGLClash("C1", KelVector(0, 0, 700)));
        model = std::make_shared<KelSceneModel>(doc);
    }
};

KelCamera Fitted(const Scene& s, int directionId) {
    KelCamera c;
    c.SetAspect(kW, kH);
    const KelViewDirection* d = KelFindViewDirection(directionId);
    c.SetDirection(d->right, d->up);
    c.Fit(s.model->boxMin, s.model->boxMax, KelRect{0, 0, kW, kH});
    return c;
}

KelViewSettings Plain() {
    KelViewSettings s;
    s.axis = false;
    s.clashes = false;
    return s;
}

QImage Draw(const Scene& s, const KelCamera& c, const KelViewSettings& settings,
            KelFrameOptions options = {}, int width = kW, int height = kH) {
    KelOffscreenView view(s.model);
    EXPECT_TRUE(view.IsValid()) << view.Error().toStdString();
    return view.Render(c, settings, width, height, options);
}

bool Near(QRgb a, QRgb b, int tolerance = 16) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Pixels that are not the given background colour.
// Pixels that differ between two frames of one size.
int CountDifferent(const QImage& a, const QImage& b) {
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return different;
}

int CountNot(const QImage& image, QRgb background) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += Near(image.pixel(x, y), background, 2) ? 0 : 1;
    return n;
}

// Pixels of the colour (within 2) in the rectangle (the whole image by default).
int CountColour(const QImage& image, QRgb colour, QRect area = QRect()) {
    area = area.isNull() ? image.rect() : area.intersected(image.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += Near(image.pixel(x, y), colour, 2) ? 1 : 0;
    return n;
}

void ExpectBaseline(const QImage& image, const char* name) {
    ASSERT_FALSE(image.isNull());
    const QString path = QStringLiteral(VIEW_BASELINES "/%1.png").arg(QLatin1String(name));
    if (qEnvironmentVariableIsSet("VIEWER_UPDATE_BASELINES")) {
        ASSERT_TRUE(image.save(path));
        return;
    }
    const QImage baseline = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(baseline.isNull()) << "missing baseline " << path.toStdString();
    ASSERT_EQ(baseline.size(), image.size());
    int different = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            different += Near(image.pixel(x, y), baseline.pixel(x, y)) ? 0 : 1;
    EXPECT_LE(different, image.width() * image.height() / 200) << name;
    if (different > image.width() * image.height() / 200)
        image.save(QStringLiteral("%1-actual.png").arg(QLatin1String(name)));
}

const QRgb kBackground = qRgb(20, 30, 180);

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        KelSetDefaultSurfaceFormat();
        static int argc = 1;
        static char name[] = "view_render_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QGuiApplication(argc, argv);
    }
    // The application goes before the program's static objects do.
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    static inline QGuiApplication* app_ = nullptr;
};

TEST_F(RenderTest, DisplayModes) {
    struct Case {
        int mode;
        const char* baseline;
    };
    for (const Case k :
         {Case{1, "mode_edges"}, Case{2, "mode_faces"}, Case{3, "mode_edges_faces"}}) {
        Scene s;
        s.beam->SetDisplayMode(k.mode);
        s.plate->SetDisplayMode(k.mode);
        ExpectBaseline(Draw(s, Fitted(s, 5405), Plain()), k.baseline);
    }
    // Mode 0 draws nothing and hides nothing behind it.
    Scene s;
    s.beam->SetDisplayMode(0);
    s.plate->SetDisplayMode(0);
    EXPECT_EQ(CountNot(Draw(s, Fitted(s, 5405), Plain()), kBackground), 0);
}

TEST_F(RenderTest, EdgesOfModeThreeTakeTheEdgeColour) {
    Scene s;
    s.beam->SetDisplayMode(3);
    s.plate->SetDisplayMode(0);
    KelViewSettings settings = Plain();
    settings.edgeColour = KelRgb(255, 255, 0);
    const QImage image = Draw(s, Fitted(s, 5405), settings);
    EXPECT_GT(CountColour(image, qRgb(255, 255, 0)), 50);
}

TEST_F(RenderTest, TranslucentMembersShowFittingsBehind) {
    // From below the plate (looking up), the beam lies behind the plate; from above, the plate
    // lies behind the beam: at 0.5 the plate's green shows through the beam.
    Scene s;
    KelViewSettings settings = Plain();
    const KelCamera camera = Fitted(s, 5011);
    const QImage opaque = Draw(s, camera, settings);
    settings.memberTransparency = 0.5f;
    const QImage translucent = Draw(s, camera, settings);
    ExpectBaseline(translucent, "translucent_member");
    // The centre shows the beam's top flange over the plate.
    const QRgb o = opaque.pixel(kW / 2, kH / 2);
    const QRgb t = translucent.pixel(kW / 2, kH / 2);
    EXPECT_GT(qGreen(t), qGreen(o) + 30);
    // At 0.99 members are opaque again.
    settings.memberTransparency = 0.99f;
    EXPECT_EQ(Draw(s, camera, settings), opaque);
}

TEST_F(RenderTest, XrayDrawsAllButTheHighlightedBodiesFaint) {
    Scene s;
    KelViewSettings settings = Plain();
    const KelCamera camera = Fitted(s, 5011);
    const QImage opaque = Draw(s, camera, settings);
    settings.xray = true;
    // The plate is the selection: the beam over it lets its green through.
    s.plate->SetHighlight(true);
    settings.highlightColour = KelRgb(0, 255, 0);
    const QImage xray = Draw(s, camera, settings);
    const QRgb o = opaque.pixel(kW / 2, kH / 2);
    const QRgb x = xray.pixel(kW / 2, kH / 2);
    EXPECT_GT(qGreen(x), qGreen(o) + 100);
    // Without a selection everything is faint: the background shows through everywhere.
    s.plate->SetHighlight(false);
    const QImage none = Draw(s, camera, settings);
    const QRgb background = none.pixel(1, 1);
    EXPECT_TRUE(Near(none.pixel(kW / 2, kH / 2), background, 110));
    settings.xray = false;
    EXPECT_EQ(Draw(s, camera, settings), opaque);
}

TEST_F(RenderTest, GradedBackground) {
    Scene s;
    s.beam->SetDisplayMode(0);
    s.plate->SetDisplayMode(0);
    KelViewSettings settings = Plain();
    settings.graded = true;
    settings.gradedTop = KelRgb(255, 0, 0);
    settings.gradedBottom = KelRgb(0, 0, 255);
    const QImage image = Draw(s, Fitted(s, 5405), settings);
    ExpectBaseline(image, "graded_background");
    EXPECT_TRUE(Near(image.pixel(kW / 2, 0), qRgb(255, 0, 0), 6));
    EXPECT_TRUE(Near(image.pixel(kW / 2, kH - 1), qRgb(0, 0, 255), 6));
    EXPECT_TRUE(Near(image.pixel(3, kH / 2), qRgb(128, 0, 128), 6));
}

TEST_F(RenderTest, GroundPlaneSeenFromAboveOnly) {
    Scene s;
    s.beam->SetDisplayMode(0);
    s.plate->SetDisplayMode(0);
    KelViewSettings settings = Plain();
    settings.ground = true;
    const QImage above = Draw(s, Fitted(s, 5011), settings); // XY: from above
    const QImage below = Draw(s, Fitted(s, 5013), settings); // YX: from below
    EXPECT_EQ(CountNot(below, kBackground), 0);
    // Lit ground colour blended at 220 / 255 over the background: green dominates.
    const QRgb p = above.pixel(10, 10);
    EXPECT_GT(qGreen(p), qBlue(p));
    EXPECT_GT(qGreen(p), 120);
    ExpectBaseline(above, "ground_above");
}

TEST_F(RenderTest, BodiesAtOrBelowTheSizeThresholdAreSkipped) {
    Scene s;
    s.plate->SetDisplayMode(0);
    const double r = s.beam->BoundingRadius();
    // A window large enough that a body at the threshold still covers a few pixels.
    constexpr int kSide = 800;
    KelCamera camera = Fitted(s, 5405);
    camera.SetAspect(kSide, kSide);
    auto drawn = [&](const KelFrameOptions& options) {
        return CountNot(Draw(s, camera, Plain(), options, kSide, kSide), kBackground);
    };
    // Just above the threshold's half extent the beam goes; just below, it shows.
    camera.halfExtent = r / 0.006 * 1.01;
    EXPECT_EQ(drawn({}), 0);
    camera.halfExtent = r / 0.006 * 0.99;
    EXPECT_GT(drawn({}), 0);
    // A moving view draws only larger bodies.
    KelFrameOptions moving;
    moving.moving = true;
    EXPECT_EQ(drawn(moving), 0);
    // Printing keeps bodies down to a third of that size.
    KelFrameOptions printing;
    printing.printing = true;
    camera.halfExtent = r / 0.006 * 2.0;
    EXPECT_GT(drawn(printing), 0);
}

TEST_F(RenderTest, ClashLabelInTheClashColourOverTheBodies) {
    Scene s(true);
    KelViewSettings settings = Plain();
    settings.clashes = true;
    settings.clashColour = KelRgb(255, 255, 0);
    const KelCamera camera = Fitted(s, 5405);
    const QImage image = Draw(s, camera, settings);
    ExpectBaseline(image, "clash_label");
    // The label starts at the clash point's pixel and runs to the right and up from there.
    const KelPixel at = camera.WorldToPixel(KelVector(0, 0, 700), KelRect{0, 0, kW, kH});
    EXPECT_GT(CountColour(image, qRgb(255, 255, 0), QRect(at.x, at.y - 16, 30, 21)), 20);
    settings.clashes = false;
    const QImage without = Draw(s, camera, settings);
    EXPECT_NE(without, image);
    // Printing leaves the labels out.
    KelFrameOptions printing;
    printing.printing = true;
    settings.clashes = true;
    const QImage printed = Draw(s, camera, settings, printing);
    EXPECT_EQ(CountColour(printed, qRgb(255, 255, 0)), 0);
}

TEST_F(RenderTest, AxisInTheCornerAndNothingElseWithoutAModel) {
    KelModelDoc empty;
    auto model = std::make_shared<KelSceneModel>(empty);
    KelOffscreenView view(model);
    KelCamera camera;
    camera.SetAspect(kW, kH);
    const QImage image = view.Render(camera, KelViewSettings{}, kW, kH, {});
    EXPECT_EQ(CountNot(image, kBackground), 0);
    // With a model, the axis (red by default) sits in the lower left corner.
    Scene s;
    s.beam->SetDisplayMode(0);
    s.plate->SetDisplayMode(0);
    KelViewSettings settings = Plain();
    settings.axis = true;
    const QImage withAxis = Draw(s, Fitted(s, 5405), settings);
    EXPECT_GT(CountColour(withAxis, qRgb(255, 0, 0), QRect(0, kH / 2, kW / 3, kH - kH / 2)), 10);
}

// Views draw with one context and share the framebuffer of their size: each frame is the view's
// own however the views' frames interleave, and the same as a view alone draws it.
TEST_F(RenderTest, ViewsOfOneModelDrawTheirOwnFramesWhenInterleaved) {
    Scene s;
    const KelCamera iso = Fitted(s, 5405);
    const KelCamera top = Fitted(s, 5011);
    KelViewSettings other = Plain();
    other.axis = true;
    other.graded = true;
    other.gradedTop = KelRgb(0, 0, 0);
    other.memberTransparency = 0.5f;
    const QImage aloneA = Draw(s, iso, Plain());
    const QImage aloneB = Draw(s, top, other);
    const QImage aloneBLarge = Draw(s, top, other, {}, 2 * kW, kH);
    ASSERT_NE(aloneA, aloneB);

    KelOffscreenView a(s.model);
    KelOffscreenView b(s.model);
    EXPECT_EQ(a.Render(iso, Plain(), kW, kH, {}), aloneA);
    EXPECT_EQ(b.Render(top, other, kW, kH, {}), aloneB);
    EXPECT_EQ(a.Render(iso, Plain(), kW, kH, {}), aloneA);
    EXPECT_EQ(b.Render(top, other, 2 * kW, kH, {}), aloneBLarge);
    EXPECT_EQ(a.Render(iso, Plain(), kW, kH, {}), aloneA);
    {
        // A view closed in between leaves the others' buffers.
        KelOffscreenView c(s.model);
        EXPECT_EQ(c.Render(top, other, kW, kH, {}), aloneB);
    }
    EXPECT_EQ(b.Render(top, other, kW, kH, {}), aloneB);
}

// How the faces look in the comparisons of whole frames: shaded, with edges, translucent members
// with edges, and X-ray.
struct Look {
    const char* name;
    int mode;
    float transparency;
    bool xray;
};
constexpr Look kLooks[] = {{"shaded", 2, 1.0f, false},
                           {"edges", 3, 1.0f, false},
                           {"translucent", 3, 0.5f, false},
                           {"xray", 2, 1.0f, true}};

KelViewSettings Apply(const Look& look, KelModelDoc& doc) {
    for (KelGLBody* body : doc.bodies)
        body->SetDisplayMode(look.mode);
    KelViewSettings settings;
    settings.memberTransparency = look.transparency;
    settings.xray = look.xray;
    return settings;
}

// The model fitted to a w x h view from a direction, then turned a few pixels.
KelCamera TurnedFit(const KelSceneModel& model, int direction, bool perspective, int w, int h,
                    int turnX, int turnY) {
    const KelRect rect{0, 0, w, h};
    KelCamera camera;
    camera.SetAspect(w, h);
    const KelViewDirection* d = KelFindViewDirection(direction);
    camera.SetDirection(d->right, d->up);
    camera.Fit(model.boxMin, model.boxMax, rect);
    camera.Rotate(false, turnX, turnY, rect);
    camera.perspective = perspective;
    return camera;
}

} // namespace

// Solids whose triangles are ordered by the direction they face, and whose runs turned away are
// left out, draw exactly the picture of their triangles sent in their own order: opaque, with
// edges, translucent and X-ray, in orthographic and perspective views from every direction.
TEST_F(RenderTest, FacesOrderedByFacingDrawTheSamePicture) {
    KelModelDoc doc;
    BuildSampleFrame(doc);
    const auto sorted = std::make_shared<KelSceneModel>(doc);
    const auto own = std::make_shared<KelSceneModel>(doc, false);
    KelOffscreenView sortedView(sorted);
    KelOffscreenView ownView(own);
    ASSERT_TRUE(sortedView.IsValid()) << sortedView.Error().toStdString();
    constexpr int w = 320, h = 240;
    int compared = 0;
    for (const Look& look : kLooks) {
        const KelViewSettings settings = Apply(look, doc);
        for (const int direction : {5011, 5012, 5013, 5014, 5015, 5016, 5405, 5406, 5407, 5408})
            for (const bool perspective : {false, true}) {
                const KelCamera camera = TurnedFit(*sorted, direction, perspective, w, h, 7, 5);
                const QImage a = sortedView.Render(camera, settings, w, h, {});
                const QImage b = ownView.Render(camera, settings, w, h, {});
                ASSERT_FALSE(a.isNull());
                EXPECT_TRUE(a == b) << look.name << " direction " << direction
                                    << (perspective ? " perspective" : "");
                EXPECT_GT(CountNot(a, a.pixel(0, 0)), w * h / 50);
                ++compared;
            }
    }
    EXPECT_EQ(compared, 80);
}

namespace {

// A plate with so many holes that its solid's indices take 32 bits.
void BuildHoledPlate(KelModelDoc& doc) {
    auto* mark = new KelGLMark("P9", "PL", "S275");
    std::vector<SampleProfile> holes;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            holes.push_back(CircleProfile(-950 + 80 * i, -950 + 80 * j, 25));
    ExtrudeProfile(*mark, RectangleProfile(-1000, -1000, 1000, 1000), holes, 20);
    doc.solids.push_back(mark);
    auto* plate = new KelGLPlate;
    plate->SetSolid(mark);
    plate->SetPlacement({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    plate->SetColour(0.2f, 0.8f, 0.2f);
    doc.bodies.push_back(plate);
    doc.firstFittingIndex = 0;
}

// Frames of many small bodies (most of whose triangles lie between pixel centres; enough of them
// to be chosen on two threads), of the sample frame and of the holed plate, shaded, with edges,
// with translucent members and in X-ray with every third body highlighted, at two sizes from eight
// directions in orthographic and perspective views: each drawn by two views of one model, `a` and
// `b` as `setUp` makes them, and handed to `check` with a description. Returns how many were
// compared, or -1 where the driver is not a software rasteriser.
template <class SetUp, class Check> int CompareViews(SetUp setUp, Check check) {
    KelModelDoc many;
    BuildLargeModel(many, 3000);
    KelModelDoc frame;
    BuildSampleFrame(frame);
    KelModelDoc holed;
    BuildHoledPlate(holed);
    int compared = 0;
    for (KelModelDoc* doc : {&many, &frame, &holed}) {
        const auto model = std::make_shared<KelSceneModel>(*doc);
        KelOffscreenView a(model);
        KelOffscreenView b(model);
        EXPECT_TRUE(a.IsValid()) << a.Error().toStdString();
        if (!a.IsValid() || !a.Renderer()->LeavesOutUncovered())
            return -1;
        setUp(*a.Renderer(), *b.Renderer());
        for (const Look& look : kLooks) {
            const KelViewSettings settings = Apply(look, *doc);
            // In X-ray the highlighted bodies stay opaque: every third one here, and the plate.
            for (std::size_t i = 0; i < doc->bodies.size(); ++i)
                doc->bodies[i]->SetHighlight(look.xray && i % 3 == 0);
            for (const auto& [w, h] : {std::pair{320, 240}, std::pair{97, 61}})
                for (const int direction : {5011, 5012, 5013, 5014, 5405, 5406, 5407, 5408})
                    for (const bool perspective : {false, true}) {
                        const KelCamera camera =
                            TurnedFit(*model, direction, perspective, w, h, 3, 2);
                        const QImage imageA = a.Render(camera, settings, w, h, {});
                        const QImage imageB = b.Render(camera, settings, w, h, {});
                        EXPECT_FALSE(imageA.isNull());
                        if (imageA.isNull())
                            return compared;
                        EXPECT_GT(CountNot(imageA, imageA.pixel(0, 0)), 100);
                        std::ostringstream what;
                        what << doc->bodies.size() << " bodies, " << look.name << ", size " << w
                             << ", direction " << direction << (perspective ? ", perspective" : "");
                        check(imageA, imageB, *a.Renderer(), *b.Renderer(), what.str());
                        ++compared;
                    }
        }
    }
    return compared;
}

} // namespace

// Leaving out the triangles that cannot draw a pixel gives the same picture as sending every
// triangle. llvmpipe may draw a pixel or two of a large draw otherwise when other triangles of it
// are left out (seen with the holed plate, far from any triangle left out), so a frame may differ
// in at most two pixels; a triangle wrongly left out differs in far more.
TEST_F(RenderTest, TrianglesThatDrawNoPixelAreLeftOutWithoutChangingThePicture) {
    std::map<unsigned long, std::uint64_t> leftOut; // by the model's bodies
    const int compared = CompareViews(
        [](KelSceneRenderer& leaving, KelSceneRenderer& sending) {
            leaving.SetPlaceFacesOnProcessor(false);
            sending.SetLeaveOutUncovered(false);
        },
        [&](const QImage& a, const QImage& b, const KelSceneRenderer& leaving,
            const KelSceneRenderer& sending, const std::string& what) {
            EXPECT_LE(CountDifferent(a, b), 2) << what;
            leftOut[std::stoul(what)] += leaving.IndicesLeftOut();
            EXPECT_EQ(sending.IndicesLeftOut(), 0u);
        });
    if (compared < 0)
        GTEST_SKIP() << "the driver is not a software rasteriser";
    EXPECT_EQ(compared, 384);
    // Each model had triangles left out.
    EXPECT_EQ(leftOut.size(), 3u);
    for (const auto& [bodies, indices] : leftOut)
        EXPECT_GT(indices, 0u) << bodies << " bodies";
}

// Opaque faces placed on the processor and sent a colour at a time draw the picture of the same
// faces sent body by body with their matrices. The driver's single-precision products round
// differently from the placing's, which can move a colour by a level or an edge pixel to the
// other side; a fault (a vertex, normal, colour or run misplaced) changes whole faces.
TEST_F(RenderTest, FacesPlacedOnTheProcessorDrawTheSamePicture) {
    const int compared = CompareViews(
        [](KelSceneRenderer& placing, KelSceneRenderer& matrices) {
            matrices.SetPlaceFacesOnProcessor(false);
            EXPECT_TRUE(placing.PlacesFacesOnProcessor());
        },
        [](const QImage& a, const QImage& b, const KelSceneRenderer&, const KelSceneRenderer&,
           const std::string& what) {
            int moved = 0, changed = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    moved += Near(a.pixel(x, y), b.pixel(x, y), 2) ? 0 : 1;
                    changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
                }
            EXPECT_LE(moved, 24) << what;
            EXPECT_LE(changed, 48) << what;
        });
    if (compared < 0)
        GTEST_SKIP() << "the driver is not a software rasteriser";
    EXPECT_EQ(compared, 384);
}
