// The drawing container: lists, current attributes, selection and the drawing pass.
#include "drawing.h"
#include "spatialindex.h"

#include <cmath>
#include <cstdlib>
#include <ranges>
#include <unordered_set>

namespace {

// The entities near a pick lie scattered over memory, often a page or more apart; one waiting for
// memory in turn after the other costs more than testing them. A pick asks for the entity this
// many places ahead of the one it tests.
constexpr std::size_t PickAhead = 8;
// The same for a drawing pass over the entities a window's query found.
constexpr std::size_t DrawAhead = 8;

// Asks for the start of an entity (its box, flags, attributes and layer) ahead of its use.
void AskFor(const TDrawObj* entity) {
    __builtin_prefetch(entity);
    __builtin_prefetch(reinterpret_cast<const char*>(entity) + sizeof(TDrawObj) - 1);
}

} // namespace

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
    {
        std::lock_guard<std::mutex> lock(indexLock_);
        index_.reset();
    }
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

TSpatialIndex& TDrawing::Index() const {
    if (index_ && !index_->Worn() && Entities.Version() != indexedVersion_) {
        // Items only appended since: the version rose by as much as the count. Index the tail.
        const std::uint64_t rise = Entities.Version() - indexedVersion_;
        if (Entities.Count() > indexedCount_ &&
            rise == static_cast<std::uint64_t>(Entities.Count() - indexedCount_)) {
            Entities.ForEachOfLast(static_cast<std::size_t>(rise),
                                   [this](TDrawObj* entity) { index_->Append(entity); });
        } else {
            index_.reset();
        }
    }
    if (!index_ || index_->Worn())
        index_ = std::make_unique<TSpatialIndex>(Entities);
    indexedVersion_ = Entities.Version();
    indexedCount_ = Entities.Count();
    return *index_;
}

void TDrawing::EntitiesIn(const TBox& box, std::vector<TDrawObj*>& out) const {
    std::lock_guard<std::mutex> lock(indexLock_);
    Index().Query(box, out);
}

void TDrawing::EntitiesNear(const TViewPort& view, const TDevRect& rect,
                            std::vector<TDrawObj*>& out) const {
    constexpr int FarOff = 1 << 28;
    const int left = std::min(rect.left, rect.right) - 2;
    const int right = std::max(rect.left, rect.right) + 2;
    const int top = std::min(rect.top, rect.bottom) - 2;
    const int bottom = std::max(rect.top, rect.bottom) + 2;
    if (std::abs(left) > FarOff || std::abs(right) > FarOff || std::abs(top) > FarOff ||
        std::abs(bottom) > FarOff) {
        // Device coordinates this far off meet the clamped ones of far-off entities: no box in
        // drawing units stands for them.
        out.clear();
        for (TDrawObj* entity : Entities)
            out.push_back(entity);
        return;
    }
    // A device point rounds from up to half a pixel away, so the two pixels more take in every
    // entity whose device box can meet the rectangle.
    const TPoint2 a = view.DeviceToWorld({left, top});
    const TPoint2 b = view.DeviceToWorld({right, bottom});
    EntitiesIn({std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)},
               out);
}

template <class Range> void TDrawing::DrawList(TViewPort& view, const Range& list) {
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
    auto drawOne = [&view](const TDrawObj* entity) {
        if (entity->IsOutside(view) & !entity->DrawsBeyondBox)
            return;
        if (!entity->Layer || entity->Layer->Visible)
            entity->Draw(view);
    };
    if constexpr (std::ranges::random_access_range<Range>) {
        // The entities of a zoomed window lie scattered over memory: the one a few places ahead
        // is asked for while this one draws.
        const std::size_t count = std::ranges::size(list);
        for (std::size_t i = 0; i < count; ++i) {
            if (i + DrawAhead < count)
                AskFor(list[i + DrawAhead]);
            drawOne(list[i]);
        }
    } else {
        for (const TDrawObj* entity : list)
            drawOne(entity);
    }
}

void TDrawing::Draw(TViewPort& view) {
    if (!view.Canvas)
        return;
    view.UpdateWorldWindow();
    const TBox window{view.Left, view.WorldBottom, view.WorldRight, view.Top};
    std::vector<TDrawObj*> visible;
    bool whole = false;
    {
        std::lock_guard<std::mutex> lock(indexLock_);
        // A window over the whole drawing is drawn by walking the list, as quick as any query.
        // Where there is no index yet, none is built for it: a single pass over the whole
        // drawing (an export, a print) would take longer building it than drawing.
        whole = !index_ && TSpatialIndex::Takes(window, TSpatialIndex::CoverOf(Entities));
        if (!whole) {
            TSpatialIndex& index = Index();
            whole = index.Covers(window);
            if (!whole)
                index.Query(window, visible);
        }
    }
    if (whole)
        DrawList(view, Entities);
    else
        DrawList(view, visible);
}

bool TDrawing::CollectDrawn(TViewPort& view, std::vector<const TDrawObj*>& out) {
    out.clear();
    view.UpdateWorldWindow();
    const TBox window{view.Left, view.WorldBottom, view.WorldRight, view.Top};
    std::vector<TDrawObj*> visible;
    {
        std::lock_guard<std::mutex> lock(indexLock_);
        TSpatialIndex& index = Index();
        if (index.Covers(window))
            return true;
        index.Query(window, visible);
    }
    out.assign(visible.begin(), visible.end());
    return false;
}

void TDrawing::DrawRun(TViewPort& view, std::span<const TDrawObj* const> run) {
    DrawList(view, run);
}

void TDrawing::DrawSelection(TViewPort& view) {
    DrawList(view, Selection);
}

void TDrawing::DrawEntity(TViewPort& view, const TDrawObj& entity) {
    const TDrawObj* one[1] = {&entity};
    DrawList(view, one);
}

bool TDrawing::DeleteSelection() {
    bool deleted = false;
    if (!Selection.IsEmpty()) {
        std::unordered_set<const TDrawObj*> selected;
        for (const TDrawObj* entity : Selection)
            selected.insert(entity);
        Selection.Clear();
        std::lock_guard<std::mutex> lock(indexLock_);
        bool inStep = index_ != nullptr;
        if (inStep)
            Index();
        auto chosen = [&](TDrawObj* e) {
            if (selected.count(e) == 0)
                return false;
            inStep = inStep && index_->Remove(e);
            return true;
        };
        if (Entities.RemoveIf(chosen, true) > 0) {
            Modified = true;
            deleted = true;
        }
        if (inStep) {
            indexedVersion_ = Entities.Version();
            indexedCount_ = Entities.Count();
        }
    }
    Selection.Clear();
    return deleted;
}

void TDrawing::MoveSelection(const TPoint2& delta) {
    for (TDrawObj* entity : Selection)
        MoveEntity(entity, delta);
}

void TDrawing::MoveEntity(TDrawObj* entity, const TPoint2& delta) {
    const TBox before = entity->ReachBox();
    entity->Move(delta);
    EntityMoved(entity, before);
    Modified = true;
}

void TDrawing::EntityMoved(TDrawObj* entity, const TBox& before) {
    std::lock_guard<std::mutex> lock(indexLock_);
    if (!index_)
        return;
    Index();
    if (!index_->Moved(entity, before))
        index_.reset(); // not where the index has it: build afresh when next asked
}

const TDLList<TDrawObj>* TDrawing::SelectInRect(const TViewPort& view, const TDevRect& rect) {
    Selection.Clear();
    std::vector<TDrawObj*> near;
    EntitiesNear(view, rect, near);
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (i + PickAhead < near.size())
            AskFor(near[i + PickAhead]);
        TDrawObj* entity = near[i];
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
    std::vector<TDrawObj*> near;
    EntitiesNear(view, rect, near);
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (i + PickAhead < near.size())
            AskFor(near[i + PickAhead]);
        if (near[i]->SnapPoint(view, rect, found))
            return true;
    }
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

void KeepUntilExit(std::unique_ptr<TDrawing> drawing) {
    // Never destroyed, so the drawings stay reachable to the end (leak checkers agree).
    static auto* kept = new std::vector<std::unique_ptr<TDrawing>>;
    kept->push_back(std::move(drawing));
}
