/*
 * Checks the drawing as the owner of layers, blocks, external references and entities, and the
 * operations that run over them. The Add methods stamp the current attributes on each new entity,
 * so the tests set those first and then look at what was added. The selection is a second list
 * pointing at entities of the drawing; picking, moving, deleting and drawing the selection work
 * through it. Tests that look at Modified first set it to false, because adding layers and
 * entities sets it.
 */
#include "drawing.h"
#include "testview.h"

#include <gtest/gtest.h>

namespace {
constexpr TColor Cyan = RGBColor(0, 255, 255);
}

TEST(Drawing, CreatedWithLayerZeroAndDefaultAttributes) {
    TDrawing drawing;
    ASSERT_EQ(drawing.Layers.Count(), 1);
    const TLayerDef* zero = drawing.Layers[0];
    EXPECT_EQ(zero->Name, "0");
    EXPECT_EQ(zero->ColorIndex, 4);
    EXPECT_EQ(zero->Style, 1);
    EXPECT_EQ(zero->Width, 0.001);
    EXPECT_TRUE(zero->Visible);
    EXPECT_FALSE(zero->Locked);
    EXPECT_EQ(drawing.Current.Layer, zero);
    EXPECT_EQ(drawing.Current.Color, Cyan);
    EXPECT_EQ(drawing.Current.Style, 0);
    EXPECT_EQ(drawing.Current.Width, 0.001);
    EXPECT_FALSE(drawing.Modified);
}

TEST(Drawing, AddLayerTakesColourFromMapAndLeavesExistingLayersAlone) {
    TColorMap map;
    map.SetColor(7, 10, 20, 30);
    TDrawing drawing;
    drawing.ColorMap = &map;
    TLayerDef* a = drawing.AddLayer("A", 7, 0.25, 2);
    EXPECT_EQ(drawing.Current.Layer, a);
    EXPECT_EQ(drawing.Current.Color, RGBColor(10, 20, 30));
    EXPECT_EQ(drawing.Current.Width, 0.25);
    EXPECT_EQ(drawing.Current.Style, 2);
    EXPECT_TRUE(drawing.Modified);

    // The current attributes are changed first, so that the next call can show that asking for a
    // known layer name returns that layer and touches neither the layer nor the current
    // attributes.
    drawing.SetCurrentAttrs(drawing.Layers[0], Cyan, 0.5, 3);
    EXPECT_EQ(drawing.AddLayer("A", 1, 9.0, 9), a);
    EXPECT_EQ(a->ColorIndex, 7);
    EXPECT_EQ(drawing.Current.Layer, drawing.Layers[0]);
    EXPECT_EQ(drawing.Current.Color, Cyan);
    EXPECT_EQ(drawing.Current.Style, 3);
    EXPECT_EQ(drawing.AddLayer("a", 1, 0, 0)->Name, "a"); // names are case-sensitive

    // Without a map, index 7 gives cyan in place of the map's (10, 20, 30).
    drawing.ColorMap = nullptr;
    drawing.AddLayer("B", 7, 0, 0);
    EXPECT_EQ(drawing.Current.Color, Cyan);
}

TEST(Drawing, EntitiesTakeTheCurrentAttributes) {
    TDrawing drawing;
    TLayerDef* layer = drawing.AddLayer("L", 1, 0, 0);
    drawing.SetCurrentAttrs(layer, RGBColor(1, 2, 3), 0.7, 4);
    drawing.SetCurrentTags(5, 6, 7);
    drawing.Modified = false;
    // The two points are opposite corners of the ellipse's box: (0, 0) and (10, 4) give the centre
    // (5, 2) and the radii 5 and 2.
    TEllipse* ellipse = drawing.AddEllipse({0, 0}, {10, 4});
    EXPECT_EQ(ellipse->Centre, (TPoint2{5, 2}));
    EXPECT_EQ(ellipse->XRadius, 5.0);
    EXPECT_EQ(ellipse->YRadius, 2.0);
    EXPECT_EQ(ellipse->Layer, layer);
    EXPECT_EQ(ellipse->Color, RGBColor(1, 2, 3));
    EXPECT_EQ(ellipse->Width, 0.7);
    EXPECT_EQ(ellipse->Style, 4);
    EXPECT_EQ(ellipse->Tag2, 6);
    EXPECT_TRUE(drawing.Modified);
    drawing.AddPolyLine({{0, 0}, {1, 1}});
    drawing.AddCloud({{0, 0}, {10, 0}, {10, 10}});
    drawing.AddText({0, 0}, "T", 1, 0);
    drawing.AddLine({0, 0}, {1, 1});
    EXPECT_EQ(drawing.EntityCount(), 5);
    // Five different classes were added, and each must carry the full current attributes, tags
    // included.
    for (const TDrawObj* entity : drawing.Entities)
        EXPECT_EQ(entity->Attribs(), drawing.Current);
    EXPECT_EQ(drawing.CountOnLayer(layer), 5);
    EXPECT_EQ(drawing.CountOnLayer(drawing.Layers[0]), 0);
    // A null layer stands for no filter, so the entities of every layer are counted.
    EXPECT_EQ(drawing.CountOnLayer(nullptr), 5);
}

TEST(Drawing, ExtentsAndBounds) {
    TDrawing drawing;
    // An empty drawing gets extents of 0 to 1000 so that there is something to show, whereas
    // BoundsOf gives zeros for an empty list.
    drawing.ComputeExtents();
    TPoint2 lo, hi;
    drawing.GetExtents(lo, hi);
    EXPECT_EQ(lo, (TPoint2{0, 0}));
    EXPECT_EQ(hi, (TPoint2{1000, 1000}));
    TDrawing::BoundsOf(drawing.Selection, lo, hi);
    EXPECT_EQ(lo, (TPoint2{0, 0}));
    EXPECT_EQ(hi, (TPoint2{0, 0}));

    drawing.AddLine({-5, 2}, {3, 4});
    drawing.AddLine({1, -1}, {2, 8});
    // The extents are computed again after the adding. They join both lines: x from -5 to 3, y
    // from -1 to 8.
    drawing.ComputeExtents();
    drawing.GetExtents(lo, hi);
    EXPECT_EQ(lo, (TPoint2{-5, -1}));
    EXPECT_EQ(hi, (TPoint2{3, 8}));
}

TEST(Drawing, SelectionRespectsLockedLayersAndDeleteKeepsLayers) {
    TDrawing drawing;
    drawing.AddLine({10, 10}, {20, 20});
    drawing.AddLine({30, 30}, {40, 40});
    // This locks the layers that exist now. The layer added further down starts unlocked, so the
    // line on it is the only one a rectangle can pick.
    drawing.LockAllLayers();
    TTestView t(1.0, 100, 100);
    // A pick that finds nothing gives a null pointer and not an empty list, so callers have to
    // test for it.
    EXPECT_EQ(drawing.SelectInRect(t.view, {0, 0, 100, 100}), nullptr);
    EXPECT_EQ(drawing.SelectionCount(), 0);

    TLayerDef* markup = drawing.AddLayer("$REDLINE", 1, 0, 0);
    drawing.AddLine({50, 50}, {60, 60});
    const TDLList<TDrawObj>* selected = drawing.SelectInRect(t.view, {0, 0, 100, 100});
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Count(), 1);
    EXPECT_EQ(selected->First()->Layer, markup);

    // SelectAll also takes entities on locked layers, and the line picked before is not counted
    // twice. The deletion then removes the locked entities too and empties the selection.
    drawing.SelectAll();
    EXPECT_EQ(drawing.SelectionCount(), 3);
    drawing.Modified = false;
    EXPECT_TRUE(drawing.DeleteSelection());
    EXPECT_EQ(drawing.EntityCount(), 0);
    EXPECT_EQ(drawing.SelectionCount(), 0);
    EXPECT_EQ(drawing.Layers.Count(), 2);
    EXPECT_TRUE(drawing.Modified);
    // With nothing selected there is nothing to delete, which the result reports as false.
    EXPECT_FALSE(drawing.DeleteSelection());
}

TEST(Drawing, MoveSelectionMovesOnlySelectedEntities) {
    TDrawing drawing;
    // Both lines have the same coordinates, so only membership in the selection can tell them
    // apart.
    TLine* a = drawing.AddLine({0, 0}, {1, 1});
    TLine* b = drawing.AddLine({0, 0}, {1, 1});
    drawing.Selection.Append(b);
    drawing.Modified = false;
    drawing.MoveSelection({2, 3});
    EXPECT_EQ(a->Start(), (TPoint2{0, 0}));
    EXPECT_EQ(b->Start(), (TPoint2{2, 3}));
    EXPECT_TRUE(drawing.Modified);
}

TEST(Drawing, SnapTakesTheFirstEntityInListOrder) {
    TDrawing drawing;
    drawing.AddLine({0, 0}, {50, 52});  // end at device (50, 48)
    drawing.AddLine({0, 90}, {53, 50}); // end at device (53, 50)
    TTestView t(1.0, 100, 100);
    TPoint2 found;
    // Both ends lie within reach of (52, 49). The second is nearer, 1 pixel off each way against 2
    // and 1, yet the first entity in the list wins.
    ASSERT_TRUE(drawing.Snap(t.view, {52, 49}, found));
    EXPECT_EQ(found, (TPoint2{50, 52}));
    EXPECT_FALSE(drawing.Snap(t.view, {80, 20}, found));
}

TEST(Drawing, PassDrawsVisibleLayersOnlyAndSelectionAlone) {
    TDrawing drawing;
    // AddLayer makes the new layer current, so the next line lands on it; the current layer is
    // then put back to layer 0 for the two visible lines.
    TLayerDef* hidden = drawing.AddLayer("HIDDEN", 1, 0, 0);
    drawing.AddLine({0, 0}, {1, 1});
    hidden->Visible = false;
    drawing.SetCurrentAttrs(drawing.Layers[0], Cyan, 0, 0);
    TLine* shown = drawing.AddLine({0, 0}, {2, 2});
    drawing.AddLine({0, 0}, {3, 3});
    TTestView t(1.0, 100, 100);
    drawing.Draw(t.view);
    EXPECT_EQ(t.Calls("LineTo").size(), 2u);
    EXPECT_EQ(t.canvas.Font().face, drawing.FontName);
    EXPECT_TRUE(t.canvas.Font().fixedPitch);

    // The recorded calls are cleared so that the count below covers the selection pass alone. The
    // line's end (2, 2) maps to device (2, 100 - 2).
    t.canvas.calls.clear();
    drawing.Selection.Append(shown);
    drawing.DrawSelection(t.view);
    ASSERT_EQ(t.Calls("LineTo").size(), 1u);
    EXPECT_EQ(t.Calls("LineTo")[0].points[1], (TDevPoint{2, 98}));
}

TEST(Drawing, ClearLeavesNothingAndFindBlockIsExact) {
    TDrawing drawing;
    drawing.Blocks.Append(new TBlockDef("PLATE", {0, 0}));
    EXPECT_NE(drawing.FindBlock("PLATE"), nullptr);
    EXPECT_EQ(drawing.FindBlock("plate"), nullptr);
    drawing.AddXRef("X", "x.kdw", true);
    // A second reference with the same name returns the first one, its path unchanged.
    EXPECT_EQ(drawing.AddXRef("X", "other", false)->Path, "x.kdw");
    drawing.AddLine({0, 0}, {1, 1});
    drawing.SelectAll();
    drawing.AnnotationsMerged = true;
    drawing.Clear();
    // Clear also removes layer "0", which a new drawing has, so there is no current layer
    // afterwards.
    EXPECT_EQ(drawing.Layers.Count(), 0);
    EXPECT_EQ(drawing.XRefs.Count(), 0);
    EXPECT_EQ(drawing.EntityCount(), 0);
    EXPECT_EQ(drawing.SelectionCount(), 0);
    EXPECT_EQ(drawing.FindBlock("PLATE"), nullptr);
    EXPECT_EQ(drawing.Current.Layer, nullptr);
    EXPECT_FALSE(drawing.Modified);
    EXPECT_FALSE(drawing.AnnotationsMerged);
}

// Blocks are found by exact name (letter case counts); of blocks sharing a name the first added
// is found, and a cleared drawing finds none of the old ones.
TEST(Drawing, FindBlockTakesTheFirstBlockOfExactlyThatName) {
    TDrawing drawing;
    // Two blocks share the name "PLATE", and the others differ from it by letter case, by a prefix
    // or by having no name. The table below looks up near misses as well, such as a trailing
    // space. All five stay in the list, the duplicate too.
    auto* first = new TBlockDef("PLATE", {0, 0});
    auto* lower = new TBlockDef("plate", {0, 0});
    auto* second = new TBlockDef("PLATE", {1, 1});
    auto* prefixed = new TBlockDef("$REF|PLATE", {0, 0});
    auto* unnamed = new TBlockDef("", {0, 0});
    for (TBlockDef* block : {first, lower, second, prefixed, unnamed})
        drawing.Blocks.Append(block);
    const std::vector<std::pair<std::string, const TBlockDef*>> cases = {
        {"PLATE", first},         {"plate", lower}, {"Plate", nullptr},      {"PLATE ", nullptr},
        {"$REF|PLATE", prefixed}, {"", unnamed},    {"$REF|plate", nullptr}, {"BOLT", nullptr},
    };
    for (const auto& [name, found] : cases)
        EXPECT_EQ(drawing.FindBlock(name), found) << '"' << name << '"';
    EXPECT_EQ(drawing.Blocks.Count(), 5);

    // A lookup after Clear must not reach a deleted block, and a new block under the old name must
    // be found in its place.
    drawing.Clear();
    EXPECT_EQ(drawing.FindBlock("PLATE"), nullptr);
    auto* again = new TBlockDef("PLATE", {2, 2});
    drawing.Blocks.Append(again);
    EXPECT_EQ(drawing.FindBlock("PLATE"), again);
}

TEST(Drawing, ReadersAddToTheCurrentBlock) {
    TDrawing drawing;
    auto* block = new TBlockDef("B", {0, 0});
    // While CurrentBlock is set, AddEntity puts entities into that block; once it is null again
    // they go to the drawing. The drawing's count therefore takes in the insert but not the line
    // inside the block.
    drawing.CurrentBlock = block;
    drawing.AddEntity(new TLine({0, 0}, {1, 1}, {drawing.Current.Layer, Cyan, 0, 0}));
    drawing.Blocks.Append(block);
    drawing.CurrentBlock = nullptr;
    drawing.AddEntity(
        new TBlockInsert(*block, {5, 5}, 1, 1, 0, {drawing.Current.Layer, Cyan, 0, 0}));
    EXPECT_EQ(block->Entities.Count(), 1);
    EXPECT_EQ(drawing.EntityCount(), 1);
}
