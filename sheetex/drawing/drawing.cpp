// The drawing container: lists, current attributes, selection and the drawing pass.
#include "drawing.h"

#include <cmath>
#include <unordered_set>

TDrawing::TDrawing() {
    auto layer = std::make_unique<TLayerDef>("0", 4, 1, 0.001);
    Current.Layer = Layers.Add(std::move(layer));
}

TDrawing::~TDrawing() {
    TDrawing::Clear();
}

void TDrawing::SetCurrentAttrs(TLayerDef* layer, TColor color, double width, int style) {
    Current.Layer = layer;
    Current.Color = color;
    Current.Width = width;
    Current.Style = style;
}

void TDrawing::SetCurrentTags(std::int32_t tag1, std::int32_t tag2, std::int32_t tag3) {
    Current.Tag1 = tag1;
    Current.Tag2 = tag2;
    Current.Tag3 = tag3;
}

TLayerDef* TDrawing::AddLayer(const std::string& name, int colorIndex, double width, int style) {
    if (TLayerDef* existing = Layers.Find(name))
        return existing;
    TLayerDef* layer = Layers.Add(std::make_unique<TLayerDef>(name, colorIndex, style, width));
    Current.Layer = layer;
    Current.Color = ColorMap ? ColorMap->IndexToColor(colorIndex) : RGBColor(0, 255, 255);
    Current.Width = width;
    Current.Style = style;
    Modified = true;
    return layer;
}

TXRefDef* TDrawing::AddXRef(const std::string& name, const std::string& path, bool loaded) {
    if (TXRefDef* existing = XRefs.Find(name))
        return existing;
    Modified = true;
    return XRefs.Add(std::make_unique<TXRefDef>(name, path, loaded));
}

TText* TDrawing::AddText(const TPoint2& origin, const std::string& text, double height,
                         double angle) {
    return Append(new TText(origin, text, height, angle, Current));
}

TLine* TDrawing::AddLine(const TPoint2& start, const TPoint2& end) {
    return Append(new TLine(start, end, Current));
}

TPolyLine* TDrawing::AddPolyLine(std::vector<TPoint2> points) {
    return Append(new TPolyLine(std::move(points), Current));
}

TCloud* TDrawing::AddCloud(std::vector<TPoint2> points) {
    return Append(new TCloud(std::move(points), Current));
}

TEllipse* TDrawing::AddEllipse(const TPoint2& corner1, const TPoint2& corner2) {
    const TPoint2 centre{(corner1.x + corner2.x) / 2.0, (corner1.y + corner2.y) / 2.0};
    return Append(new TEllipse(centre, std::fabs(corner2.x - centre.x),
                               std::fabs(corner2.y - centre.y), 0.0, Current));
}

void TDrawing::AddEntity(TDrawObj* entity) {
    if (CurrentBlock)
        CurrentBlock->AddEntity(entity);
    else
        Entities.Append(entity);
    Modified = true;
}

void TDrawing::Clear() {
    Selection.Clear();
    Entities.FreeAll();
    Blocks.FreeAll();
    CurrentBlock = nullptr;
    Layers.Clear();
    XRefs.Clear();
    Current.Layer = nullptr;
    Modified = false;
    AnnotationsMerged = false;
}

void TDrawing::LockAllLayers() {
    for (const auto& layer : Layers)
        layer->Locked = true;
}

void TDrawing::ComputeExtents() {
    if (Entities.IsEmpty()) {
        ExtMin = {0.0, 0.0};
        ExtMax = {1000.0, 1000.0};
        return;
    }
    TBox box = EmptyBox();
    for (const TDrawObj* entity : Entities)
        TakeIn(box, entity->Box);
    ExtMin = {box.xmin, box.ymin};
    ExtMax = {box.xmax, box.ymax};
}

void TDrawing::DrawList(TViewPort& view, const TDLList<TDrawObj>& list) {
    if (!view.Canvas)
        return;
    view.UpdateWorldWindow();
    TCanvas& canvas = *view.Canvas;
    TPen pen;
    pen.width = 0;
    switch (view.DrawMode) {
    case 0:
        pen.mode = TPenMode::Not;
        pen.color = RGBColor(0, 0, 0);
        pen.style = TPenStyle::Dot;
        break;
    case 1:
        pen.mode = TPenMode::Copy;
        pen.color = RGBColor(0, 0, 255);
        pen.style = TPenStyle::Dot;
        break;
    default:
        pen.mode = TPenMode::Copy;
        pen.color = RGBColor(0, 0, 0);
        pen.style = TPenStyle::Solid;
        break;
    }
    canvas.SetPen(pen);
    canvas.SetBrush({RGBColor(0, 0, 0), TBrushStyle::Clear});
    TFontSpec font;
    font.face = FontName;
    font.height = 8;
    font.fixedPitch = true;
    font.color = pen.color;
    canvas.SetFont(font);
    view.ForgetTextFont();
    // Entities wholly outside the window are passed over before their drawing code is reached.
    for (const TDrawObj* entity : list) {
        if (entity->IsOutside(view) & !entity->DrawsBeyondBox)
            continue;
        if (!entity->Layer || entity->Layer->Visible)
            entity->Draw(view);
    }
}

void TDrawing::Draw(TViewPort& view) {
    DrawList(view, Entities);
}

void TDrawing::DrawSelection(TViewPort& view) {
    DrawList(view, Selection);
}

bool TDrawing::DeleteSelection() {
    bool deleted = false;
    if (!Selection.IsEmpty()) {
        std::unordered_set<const TDrawObj*> selected;
        for (const TDrawObj* entity : Selection)
            selected.insert(entity);
        Selection.Clear();
        if (Entities.RemoveIf([&selected](TDrawObj* e) { return selected.count(e) != 0; }, true) >
            0) {
            Modified = true;
            deleted = true;
        }
    }
    Selection.Clear();
    return deleted;
}

void TDrawing::MoveSelection(const TPoint2& delta) {
    for (TDrawObj* entity : Selection)
        entity->Move(delta);
    if (!Selection.IsEmpty())
        Modified = true;
}

const TDLList<TDrawObj>* TDrawing::SelectInRect(const TViewPort& view, const TDevRect& rect) {
    Selection.Clear();
    for (TDrawObj* entity : Entities) {
        if (entity->Layer && entity->Layer->Locked)
            continue;
        if (entity->HitRect(view, rect))
            Selection.Append(entity);
    }
    return Selection.IsEmpty() ? nullptr : &Selection;
}

void TDrawing::SelectAll() {
    Selection.Clear();
    for (TDrawObj* entity : Entities)
        Selection.Append(entity);
}

bool TDrawing::Snap(const TViewPort& view, const TDevPoint& point, TPoint2& found) const {
    const TDevRect rect{point.x - 6, point.y - 6, point.x + 6, point.y + 6};
    for (const TDrawObj* entity : Entities)
        if (entity->SnapPoint(view, rect, found))
            return true;
    return false;
}

TBlockDef* TDrawing::FindBlock(const std::string& name) const {
    return Blocks.Find(name);
}

int TDrawing::CountOnLayer(const TLayerDef* layer) const {
    if (!layer)
        return Entities.Count();
    int count = 0;
    for (const TDrawObj* entity : Entities)
        if (entity->Layer == layer)
            ++count;
    return count;
}

void TDrawing::BoundsOf(const TDLList<TDrawObj>& list, TPoint2& minimum, TPoint2& maximum) {
    if (list.IsEmpty()) {
        minimum = {0.0, 0.0};
        maximum = {0.0, 0.0};
        return;
    }
    TBox box = EmptyBox();
    for (const TDrawObj* entity : list)
        TakeIn(box, entity->Box);
    minimum = {box.xmin, box.ymin};
    maximum = {box.xmax, box.ymax};
}
