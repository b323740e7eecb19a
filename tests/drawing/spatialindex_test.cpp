// The drawing's spatial index answers as a walk over every entity would, before and after
// entities are added, moved and deleted; passes and picks through it draw and find the same.
#include "drawing.h"
#include "testview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Some thousands of mixed entities over a 10000 x 6000 plan, with the awkward ones: a dot arc
// that draws beyond its box, a block insert holding one, an empty polyline (a box turned inside
// out), an entity far off, one spanning everything and one whose coordinates are not numbers.
void Fill(TDrawing& d, int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0.0, 10000.0), y(0.0, 6000.0), size(1.0, 400.0);
    TLayerDef* layer = d.Layers[0];
    const TEntityAttribs attribs{layer, RGBColor(255, 0, 0), 0, 0.0};
    for (int i = 0; i < count; ++i) {
        const TPoint2 p{x(random), y(random)};
        const double s = size(random);
        switch (i % 7) {
        case 0:
        case 1:
            d.AddLine(p, {p.x + s, p.y - s / 3});
            break;
        case 2:
            d.AddPolyLine({p, {p.x + s, p.y}, {p.x, p.y + s}});
            break;
        case 3:
            d.AddText(p, "B" + std::to_string(i), s / 10, (i % 3) * 45.0);
            break;
        case 4:
            // Every fourth arc a dot: its pie reaches twice its radius.
            d.Entities.Append(new TArc(p, s / 8, 10.0, 80.0, attribs.WithWidth(i % 4 ? 0 : s)));
            break;
        case 5:
            d.Entities.Append(
                new TFill(p, {p.x + s, p.y}, {p.x, p.y + s}, {p.x + s, p.y + s}, attribs));
            break;
        default:
            d.AddEllipse(p, {p.x + s, p.y + s / 2});
            break;
        }
    }
    TBlockDef block("DOT", {0, 0});
    block.AddEntity(new TArc({0, 0}, 5, 0, 30, attribs.WithWidth(40)));
    d.Entities.Append(new TBlockInsert(block, {5000, 3000}, 1, 1, 0, attribs));
    d.AddPolyLine({});
    d.AddLine({1e9, 1e9}, {1e9 + 10, 1e9 + 10});
    d.AddLine({-1e7, -1e7}, {1e7, 1e7});
    d.AddLine({NaN, 5}, {6, 7});
}

// The entities whose reach box meets the box, walking the whole list.
std::vector<TDrawObj*> Walk(const TDrawing& d, const TBox& q) {
    std::vector<TDrawObj*> found;
    for (TDrawObj* e : d.Entities) {
        const TBox r = e->ReachBox();
        if (!(r.xmax < q.xmin || r.xmin > q.xmax || r.ymax < q.ymin || r.ymin > q.ymax))
            found.push_back(e);
    }
    return found;
}

const std::vector<TBox>& QueryBoxes() {
    static const std::vector<TBox> boxes = {
        {4000, 2500, 5000, 3100},             // a hundredth of the plan
        {0, 0, 10000, 6000},                  // all of it
        {123.5, 456.25, 123.5, 456.25},       // a point
        {2000, -100, 2000, 7000},             // a vertical line
        {5000, 3000, 4000, 2000},             // turned inside out: only boxes spanning the gap
        {-1e300, -1e300, 1e300, 1e300},       // huge
        {-Inf, -Inf, Inf, Inf},               // everything
        {-Inf, 100, 50, 200},                 // open to the left
        {1e9 - 1, 1e9 - 1, 1e9 + 1, 1e9 + 1}, // the entity far off
        {20000, 20000, 30000, 30000},         // beyond the plan
        {4990, 2990, 5010, 3010},             // near the block's dot
        {NaN, 0, 10, 10},                     // not a number: meets everything
    };
    return boxes;
}

void ExpectLikeWalk(const TDrawing& d, const char* when) {
    for (const TBox& q : QueryBoxes()) {
        std::vector<TDrawObj*> found;
        d.EntitiesIn(q, found);
        EXPECT_EQ(found, Walk(d, q))
            << when << ": box " << q.xmin << " " << q.ymin << " " << q.xmax << " " << q.ymax;
    }
}

} // namespace

TEST(SpatialIndex, AnswersAsAWalkOverEveryEntity) {
    TDrawing d;
    Fill(d, 5000, 1);
    ExpectLikeWalk(d, "built");
    // Enough entities that a window's hundreds of hits are put in list order by their digits.
    TDrawing many;
    Fill(many, 40000, 5);
    ExpectLikeWalk(many, "many");
    TDrawing few;
    few.AddLine({1, 1}, {2, 2});
    ExpectLikeWalk(few, "one line");
    TDrawing none;
    ExpectLikeWalk(none, "empty");
}

TEST(SpatialIndex, FollowsEntitiesAddedMovedAndDeleted) {
    TDrawing d;
    Fill(d, 3000, 2);
    ExpectLikeWalk(d, "built");

    // Mark-up through the drawing, and a reader appending to the list directly.
    d.AddLine({4500, 2800}, {4600, 2900});
    d.AddCloud({{4100, 2600}, {4300, 2600}, {4300, 2800}});
    d.Entities.Append(new TLine({1, 1}, {2, 2}, d.Current));
    ExpectLikeWalk(d, "appended");

    // Moving the selection, one entity, and an entity transformed in place.
    int i = 0;
    for (TDrawObj* e : d.Entities)
        if (i++ % 5 == 0)
            d.Selection.Append(e);
    d.MoveSelection({-1500, 700});
    ExpectLikeWalk(d, "selection moved");
    TDrawObj* last = d.Entities.Last();
    d.MoveEntity(last, {4500, 2500});
    TDrawObj* first = d.Entities.First();
    const TBox before = first->ReachBox();
    first->Transform({0, 0}, {4500, 3000}, 2, 2, 30);
    d.EntityMoved(first, before);
    ExpectLikeWalk(d, "moved");

    // Deleting the selection, then a removal behind the drawing's back.
    EXPECT_TRUE(d.DeleteSelection());
    ExpectLikeWalk(d, "deleted");
    delete d.Entities.Remove(d.Entities.Last());
    ExpectLikeWalk(d, "removed from the list");

    // Enough additions that the index is built again, then nothing at all.
    for (int k = 0; k < 3000; ++k)
        d.AddLine({k * 3.0, 100}, {k * 3.0 + 1, 4000});
    ExpectLikeWalk(d, "many added");
    d.Clear();
    ExpectLikeWalk(d, "cleared");
    d.AddLayer("0", 1, 0, 0);
    d.AddText({10, 10}, "AFTER", 5, 0);
    ExpectLikeWalk(d, "refilled");
}

namespace {

// The calls of a pass, each with the pen, brush and font in force.
bool SameCalls(const std::vector<TCanvasCall>& a, const std::vector<TCanvasCall>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const TCanvasCall &x = a[i], &y = b[i];
        if (x.op != y.op || x.points != y.points || !(x.rect == y.rect) ||
            x.startAngle != y.startAngle || x.endAngle != y.endAngle || x.text != y.text ||
            !(x.pen == y.pen) || !(x.brush == y.brush) || !(x.font == y.font))
            return false;
    }
    return true;
}

// Views at a few scales and places: the whole plan, a tenth of it each way, a close look at the
// block's dot, and one off the plan.
std::vector<TTestView*> Views(std::vector<std::unique_ptr<TTestView>>& keep) {
    struct TPlace {
        double scale, left, top;
    };
    const TPlace places[] = {
        {0.1, 0, 6000}, {1.0, 4000, 3100}, {20, 4985, 3015}, {1.0, 700, 5500}, {5, 30000, 30000}};
    std::vector<TTestView*> views;
    for (const TPlace& p : places) {
        keep.push_back(std::make_unique<TTestView>(p.scale, 1000, 600));
        keep.back()->view.Left = p.left;
        keep.back()->view.Top = p.top;
        views.push_back(keep.back().get());
    }
    return views;
}

} // namespace

TEST(SpatialIndex, ZoomedPassDrawsWhatTheWholeWalkDraws) {
    TDrawing d;
    Fill(d, 4000, 3);
    std::vector<std::unique_ptr<TTestView>> keep;
    for (TTestView* t : Views(keep)) {
        d.Draw(t->view);
        const std::vector<TCanvasCall> indexed = t->canvas.calls;
        // The selection is drawn by walking it: all of it is the whole walk.
        t->canvas.calls.clear();
        d.SelectAll();
        d.DrawSelection(t->view);
        d.ClearSelection();
        EXPECT_TRUE(SameCalls(indexed, t->canvas.calls))
            << "scale " << t->view.XScale << ": " << indexed.size() << " calls against "
            << t->canvas.calls.size();
    }
}

// A window over the whole drawing is drawn without building the index when there is none yet;
// it must draw all the same, before and after the index is built, with a dot whose pie reaches
// beyond its centre's box and a text whose box grows with its height.
TEST(SpatialIndex, WholeWindowWithoutAnIndexDrawsEverything) {
    TDrawing d;
    const TEntityAttribs attribs;
    d.AddLine({100, 100}, {900, 500});
    d.Entities.Append(new TArc({950, 550}, 5, 0, 90, attribs.WithWidth(40)));
    d.AddText({50, 300}, "B17", 40, 90.0);
    d.AddPolyLine({{10, 10}, {990, 10}, {990, 590}});
    TTestView t(1.0, 1000, 600);
    t.view.Left = -20;
    t.view.Top = 620;
    d.SelectAll();
    d.DrawSelection(t.view);
    d.ClearSelection();
    const std::vector<TCanvasCall> walked = t.canvas.calls;
    ASSERT_GE(walked.size(), 4u);
    for (const char* when : {"before the index", "with the index"}) {
        t.canvas.calls.clear();
        d.Draw(t.view);
        EXPECT_TRUE(SameCalls(walked, t.canvas.calls)) << when;
        std::vector<TDrawObj*> found;
        d.EntitiesIn({0, 0, 1, 1}, found); // builds the index
    }
}

TEST(SpatialIndex, PicksFindWhatTheWholeWalkFinds) {
    TDrawing d;
    Fill(d, 4000, 4);
    TLayerDef* locked = d.AddLayer("LOCKED", 1, 0, 0);
    d.AddLine({4100, 2700}, {4200, 2750});
    locked->Locked = true;
    std::vector<std::unique_ptr<TTestView>> keep;
    for (TTestView* t : Views(keep)) {
        const TViewPort& view = t->view;
        for (int px = 0; px < 1000; px += 37) {
            for (int py = 0; py < 600; py += 41) {
                const TDevRect rect{px - 6, py - 6, px + 6, py + 6};
                TPoint2 walked{NaN, NaN};
                bool walkedFound = false;
                for (const TDrawObj* e : d.Entities)
                    if ((walkedFound = e->SnapPoint(view, rect, walked)))
                        break;
                TPoint2 found{NaN, NaN};
                const bool snapped = d.Snap(view, {px, py}, found);
                ASSERT_EQ(snapped, walkedFound) << px << ", " << py;
                if (walkedFound) {
                    EXPECT_EQ(found, walked);
                }

                const TDevRect box{px - 20, py + 15, px + 20, py - 15}; // dragged upward
                std::vector<TDrawObj*> hit;
                for (TDrawObj* e : d.Entities)
                    if (!e->Layer->Locked && e->HitRect(view, box))
                        hit.push_back(e);
                d.SelectInRect(view, box);
                std::vector<TDrawObj*> selected;
                for (TDrawObj* e : d.Selection)
                    selected.push_back(e);
                EXPECT_EQ(selected, hit) << px << ", " << py;
            }
        }
    }
}
