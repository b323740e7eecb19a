#pragma once
// The in-memory drawing: layers, external-reference records, block definitions, entities, the
// selection and the attributes that new entities take.

#include "blocklist.h"
#include "colours.h"
#include "dllist.h"
#include "entityalloc.h"
#include "floating.h"
#include "viewport.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// Pen dash pattern of a line style code (codes outside 0..8 draw solid).
TPenStyle LineStylePen(int style);

class TLayerDef {
public:
    TLayerDef(const std::string& name, int colorIndex, int style, double width)
        : Name(name), ColorIndex(colorIndex), Style(style), Width(width) {}

    std::string Name;
    int ColorIndex;
    int Style;
    double Width;
    bool Visible = true;
    bool Locked = false;
    // In draw mode 4 the entities of this layer keep their own colour.
    bool ShowColor = false;
};

// The attributes every entity carries besides its geometry: layer, colour, line style, width and
// the three opaque tags, in that order. Entities keep them as flat fields of their own; this is how
// they are handed to an entity's constructor, and the drawing's current attributes are one.
//     TEntityAttribs attribs = drawing.Current;   // what the next entity takes
//     new TLine(a, b, {layer, RGBColor(255, 0, 0), 0, 0.5});
struct TEntityAttribs {
    TLayerDef* Layer = nullptr;
    TColor Color = 0;
    int Style = 0;
    double Width = 0.0;
    std::int32_t Tag1 = 0;
    std::int32_t Tag2 = 0;
    std::int32_t Tag3 = 0;

    // The same attributes with another width.
    TEntityAttribs WithWidth(double width) const {
        TEntityAttribs attribs = *this;
        attribs.Width = width;
        return attribs;
    }
    bool operator==(const TEntityAttribs&) const = default;
};

class TXRefDef {
public:
    TXRefDef(const std::string& name, const std::string& path, bool loaded)
        : Name(name), Path(path), Loaded(loaded) {}

    std::string Name;
    std::string Path;
    bool Loaded;
};

class TDrawObj;

// The class of an entity, for code that writes or lists entities by class.
enum class TEntityKind : std::uint8_t {
    Line,
    PolyLine,
    Text,
    Fill,
    Arc,
    Ellipse,
    BlockInsert,
    Cloud
};

class TBlockDef {
public:
    TBlockDef(const std::string& name, const TPoint2& basePoint)
        : Name(name), BasePoint(basePoint) {}
    ~TBlockDef() { Entities.FreeAll(); }
    TBlockDef(const TBlockDef&) = delete;
    TBlockDef& operator=(const TBlockDef&) = delete;

    // Appends the entity; the block owns it from now on.
    void AddEntity(TDrawObj* entity) { Entities.Append(entity); }

    std::string Name;
    TPoint2 BasePoint;
    TDLList<TDrawObj> Entities;
};

// An ordered list of owned records, looked up by exact (case-sensitive) name.
template <class T> class TNamedList {
public:
    T* Find(const std::string& name) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : it->second;
    }
    int IndexOf(const std::string& name) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->Name == name)
                return static_cast<int>(i);
        return -1;
    }
    // Appends the record; a record of the same name already there keeps the lookup.
    T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        index_.emplace(raw->Name, raw);
        items_.push_back(std::move(item));
        return raw;
    }
    int Count() const { return static_cast<int>(items_.size()); }
    T* operator[](int i) const { return items_[static_cast<std::size_t>(i)].get(); }
    void Clear() {
        index_.clear();
        items_.clear();
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
    std::unordered_map<std::string, T*> index_;
};

struct TBox {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    bool operator==(const TBox&) const = default;
};

// The empty box that takes in points: xmin = ymin = 1e12, xmax = ymax = -1e12.
TBox EmptyBox();
void TakeIn(TBox& box, const TPoint2& point);
void TakeIn(TBox& box, const TBox& other);

// Base of all entities.
class TDrawObj {
public:
    explicit TDrawObj(const TEntityAttribs& attribs)
        : Color(attribs.Color), Style(attribs.Style), Tag1(attribs.Tag1), Tag2(attribs.Tag2),
          Tag3(attribs.Tag3), Layer(attribs.Layer), Width(attribs.Width) {}
    virtual ~TDrawObj() = default;
    TDrawObj(const TDrawObj&) = delete;
    // Entities live in size-class slabs; delete through any base pointer hands the block back
    // with the size of its real class.
    static void* operator new(std::size_t size) { return EntityAllocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { EntityFree(block, size); }
    TDrawObj& operator=(const TDrawObj&) = delete;

    // A copy mapped from base to destination with the insert's attributes, for a block insert.
    // Block definitions hold only lines, texts, arcs and fills: the other classes give no copy
    // (nullptr).
    virtual TDrawObj* CopyTransformed(const TPoint2& base, const TPoint2& destination,
                                      double xScale, double yScale, double angle,
                                      const TEntityAttribs& attribs) const;
    virtual void Draw(TViewPort& view) const = 0;
    virtual bool HitRect(const TViewPort& view, const TDevRect& rect) const;
    virtual TEntityKind Kind() const = 0;
    virtual bool SnapPoint(const TViewPort& view, const TDevRect& rect, TPoint2& out) const;
    virtual void Move(const TPoint2& delta);
    virtual void Transform(const TPoint2& base, const TPoint2& destination, double xScale,
                           double yScale, double angle);

    // The entity's layer, colour, style, width and tags as one value.
    TEntityAttribs Attribs() const { return {Layer, Color, Style, Width, Tag1, Tag2, Tag3}; }

    // True when the bounding box lies wholly outside the viewport's world window.
    // All four sides are compared without branching: a pass over many entities then runs with
    // one well-predicted branch per entity.
    bool IsOutside(const TViewPort& view) const {
        return (Box.xmax < view.Left) | (Box.xmin > view.WorldRight) |
               (Box.ymax < view.WorldBottom) | (Box.ymin > view.Top);
    }

    // The box the entity can draw in: its bounding box, or more for one that draws beyond it.
    // The drawing's index keeps entities by this box.
    TBox ReachBox() const { return DrawsBeyondBox ? BeyondBox() : Box; }

    // The box and the flag come first: the drawing pass reads only them for the entities it
    // culls, and here they share one cache line with the object's start. The small fields follow
    // so that nothing is padded.
    TBox Box;
    // True when the entity draws outside its bounding box (a dot arc's pie is twice its radius),
    // so that culling by the box alone would cut it off at the window's edges.
    bool DrawsBeyondBox = false;

protected:
    // A byte of the flag's padding that a class may use without growing the entity: a line keeps
    // which corners of its box its ends are.
    std::uint8_t ClassBits_ = 0;

public:
    TColor Color;
    int Style;
    std::int32_t Tag1;
    std::int32_t Tag2;
    std::int32_t Tag3;
    TLayerDef* Layer;
    double Width;

protected:
    // The reach of an entity that draws beyond its bounding box.
    virtual TBox BeyondBox() const { return Box; }
    // Whether draw mode and layer let this entity use its own colour.
    bool UsesOwnColor(const TViewPort& view) const;
    // Pen width in pixels for the viewport's scale.
    int PenWidth(const TViewPort& view) const;
    // Sets the pen for a line-like entity: width, colour where used, style in modes other than 0.
    void SetLinePen(TViewPort& view) const;
    // The device box of the bounding box, normalised.
    TDevRect DeviceBox(const TViewPort& view) const;
};

// The attributes are kept flat and ordered so that nothing is padded: a plain entity's common part
// stays at 80 bytes on 64-bit targets.
static_assert(sizeof(void*) != 8 || sizeof(TDrawObj) == 80);

class TLine : public TDrawObj {
public:
    TLine(const TPoint2& start, const TPoint2& end, const TEntityAttribs& attribs);

    TDrawObj* CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                              double yScale, double angle,
                              const TEntityAttribs& attribs) const override;
    TEntityKind Kind() const override { return TEntityKind::Line; }
    void Draw(TViewPort& view) const override;
    bool HitRect(const TViewPort& view, const TDevRect& rect) const override;
    bool SnapPoint(const TViewPort& view, const TDevRect& rect, TPoint2& out) const override;
    void Move(const TPoint2& delta) override;
    void Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                   double angle) override;

    // The ends. A line keeps only its bounding box and which corners of it are the start and the
    // end: each end is one corner exactly, so nothing is lost and a line is no bigger than the
    // common part of every entity.
    TPoint2 Start() const {
        return {(ClassBits_ & FlipX) ? Box.xmax : Box.xmin,
                (ClassBits_ & FlipY) ? Box.ymax : Box.ymin};
    }
    TPoint2 End() const {
        return {(ClassBits_ & FlipX) ? Box.xmin : Box.xmax,
                (ClassBits_ & FlipY) ? Box.ymin : Box.ymax};
    }
    void SetEnds(const TPoint2& start, const TPoint2& end);

private:
    // The start is the corner on the right (FlipX) or at the top (FlipY).
    static constexpr std::uint8_t FlipX = 1;
    static constexpr std::uint8_t FlipY = 2;
};

static_assert(sizeof(void*) != 8 || sizeof(TLine) == 80);

class TPolyLine : public TDrawObj {
public:
    TPolyLine(std::vector<TPoint2> points, const TEntityAttribs& attribs);

    TEntityKind Kind() const override { return TEntityKind::PolyLine; }
    void Draw(TViewPort& view) const override;
    bool HitRect(const TViewPort& view, const TDevRect& rect) const override;
    void Move(const TPoint2& delta) override;
    void Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                   double angle) override;

    std::vector<TPoint2> Points;

private:
    void UpdateBox();
};

class TText : public TDrawObj {
public:
    TText(const TPoint2& origin, const std::string& text, double height, double angle,
          const TEntityAttribs& attribs);

    TDrawObj* CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                              double yScale, double angle,
                              const TEntityAttribs& attribs) const override;
    TEntityKind Kind() const override { return TEntityKind::Text; }
    void Draw(TViewPort& view) const override;
    bool HitRect(const TViewPort& view, const TDevRect& rect) const override;
    void Move(const TPoint2& delta) override;
    void Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                   double angle) override;

    // A font-qualified text (Tag2 = -120, "face|text") splits into its face and shown text;
    // false for any other text.
    bool SplitFont(std::string& face, std::string& shown) const;
    // Width of the text in drawing units (see the text geometry).
    double TextWidth() const;

    TPoint2 Origin;
    double Height;
    double Angle;
    std::string Text;

private:
    void UpdateBox();
};

class TFill : public TDrawObj {
public:
    TFill(const TPoint2& p1, const TPoint2& p2, const TPoint2& p3, const TPoint2& p4,
          const TEntityAttribs& attribs);

    TDrawObj* CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                              double yScale, double angle,
                              const TEntityAttribs& attribs) const override;
    TEntityKind Kind() const override { return TEntityKind::Fill; }
    void Draw(TViewPort& view) const override;
    void Move(const TPoint2& delta) override;
    void Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                   double angle) override;

    TPoint2 P1, P2, P3, P4;

private:
    void UpdateBox();
};

class TArc : public TDrawObj {
public:
    TArc(const TPoint2& centre, double radius, double startAngle, double endAngle,
         const TEntityAttribs& attribs);

    TDrawObj* CopyTransformed(const TPoint2& base, const TPoint2& destination, double xScale,
                              double yScale, double angle,
                              const TEntityAttribs& attribs) const override;
    TEntityKind Kind() const override { return TEntityKind::Arc; }
    void Draw(TViewPort& view) const override;
    bool HitRect(const TViewPort& view, const TDevRect& rect) const override;
    void Move(const TPoint2& delta) override;
    void Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                   double angle) override;

    // The point on the circle at the angle (degrees).
    TPoint2 PointAt(double angle) const;
    // Number of straight segments the arc is drawn with.
    int SegmentCount() const;

    TPoint2 Centre;
    double Radius;
    double StartAngle;
    double EndAngle;

private:
    // A dot's pie: twice the radius about the centre.
    TBox BeyondBox() const override;
    void UpdateBox();
    // True when all of the arc maps well inside the device coordinate range.
    bool MapsWithinDevice(const TViewPort& view) const;
};

class TEllipse : public TDrawObj {
public:
    TEllipse(const TPoint2& centre, double xRadius, double yRadius, double rotation,
             const TEntityAttribs& attribs);

    TEntityKind Kind() const override { return TEntityKind::Ellipse; }
    void Draw(TViewPort& view) const override;
    void Move(const TPoint2& delta) override;
    void Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                   double angle) override;

    TPoint2 Centre;
    double XRadius;
    double YRadius;
    // Stored, not drawn.
    double Rotation;

private:
    void UpdateBox();
};

class TBlockInsert : public TDrawObj {
public:
    // Builds the children from the definition's entities (transformed copies).
    TBlockInsert(const TBlockDef& block, const TPoint2& insertPoint, double xScale, double yScale,
                 double rotation, const TEntityAttribs& attribs);
    ~TBlockInsert() override;

    TEntityKind Kind() const override { return TEntityKind::BlockInsert; }
    void Draw(TViewPort& view) const override;
    bool HitRect(const TViewPort& view, const TDevRect& rect) const override;
    void Move(const TPoint2& delta) override;
    void Transform(const TPoint2& base, const TPoint2& destination, double xScale, double yScale,
                   double angle) override;

    std::string BlockName;
    // The definition this insert was built from; not owned (nullptr for a cloud).
    const TBlockDef* Block;
    TPoint2 InsertPoint;
    double XScale;
    double YScale;
    double Rotation;
    TDLList<TDrawObj> Children;

private:
    // The children's reach.
    TBox BeyondBox() const override;
    void UpdateBox();
};

// A revision cloud: arcs bulging outward along a closed outline, kept as a block insert.
class TCloud : public TBlockInsert {
public:
    TCloud(std::vector<TPoint2> points, const TEntityAttribs& attribs);

    TEntityKind Kind() const override { return TEntityKind::Cloud; }

    std::vector<TPoint2> Points;
};

// The arc of a cloud from prev to next (degrees, counter-clockwise from start to end); false
// when the points coincide and there is no arc.
struct TCloudArc {
    TPoint2 Centre;
    double Radius = 0.0;
    double StartAngle = 0.0;
    double EndAngle = 0.0;
};
bool CloudArcBetween(const TPoint2& prev, const TPoint2& next, TCloudArc& arc);

// The unnamed block of cloud arcs (centres relative to the first corner) for a corner list.
std::unique_ptr<TBlockDef> MakeCloudBlock(const std::vector<TPoint2>& points,
                                          const TEntityAttribs& attribs);

class TSpatialIndex;

// Entities are kept in list order and, once the drawing is first drawn or picked in, in a spatial
// index over their reach boxes as well, so that a pass or a pick costs what is near. The index
// follows entities appended to the list (through the drawing or not), and entities removed or moved
// through the drawing (DeleteSelection, MoveSelection, MoveEntity); any other removal makes it
// build again when next asked. An entity moved or transformed behind the drawing's back after it
// was first drawn must be reported with EntityMoved.
class TDrawing {
public:
    TDrawing();
    virtual ~TDrawing();
    TDrawing(const TDrawing&) = delete;
    TDrawing& operator=(const TDrawing&) = delete;

    void SetCurrentAttrs(TLayerDef* layer, TColor color, double width, int style);
    void SetCurrentTags(std::int32_t tag1, std::int32_t tag2, std::int32_t tag3);
    // An existing layer of that name is returned unchanged; otherwise a new layer is appended and
    // becomes current, with the current colour, width and style taken from it.
    TLayerDef* AddLayer(const std::string& name, int colorIndex, double width, int style);
    TXRefDef* AddXRef(const std::string& name, const std::string& path, bool loaded);
    TText* AddText(const TPoint2& origin, const std::string& text, double height, double angle);
    TLine* AddLine(const TPoint2& start, const TPoint2& end);
    TPolyLine* AddPolyLine(std::vector<TPoint2> points);
    TCloud* AddCloud(std::vector<TPoint2> points);
    TEllipse* AddEllipse(const TPoint2& corner1, const TPoint2& corner2);
    // Frees all entities, blocks, layers and references; no current layer afterwards.
    virtual void Clear();
    void LockAllLayers();
    void GetExtents(TPoint2& minimum, TPoint2& maximum) const {
        minimum = ExtMin;
        maximum = ExtMax;
    }
    void ComputeExtents();
    void SetFontName(const std::string& name) { FontName = name; }
    void Draw(TViewPort& view);
    // Draw in slices: the entities a pass over the view's window draws, in drawing order, and
    // then any run of them. Each run sets up the pass's pen, brush and font first, so the runs
    // of one collection, drawn in order, give the picture of Draw. CollectDrawn is true, and
    // collects nothing, when the window takes in every entity: the pass then walks the list.
    bool CollectDrawn(TViewPort& view, std::vector<const TDrawObj*>& out);
    void DrawRun(TViewPort& view, std::span<const TDrawObj* const> run);
    void DrawSelection(TViewPort& view);
    // Draws one entity as a drawing pass would (a new entity over what is already drawn).
    void DrawEntity(TViewPort& view, const TDrawObj& entity);
    bool DeleteSelection();
    void ClearSelection() { Selection.Clear(); }
    void MoveSelection(const TPoint2& delta);
    // Moves one entity of the list.
    void MoveEntity(TDrawObj* entity, const TPoint2& delta);
    // The entity's reach box was before and has changed since.
    void EntityMoved(TDrawObj* entity, const TBox& before);
    // The entities of the list whose reach box meets the box (edges included), in list order.
    void EntitiesIn(const TBox& box, std::vector<TDrawObj*>& out) const;
    // The selection, or nullptr when nothing unlocked is hit.
    const TDLList<TDrawObj>* SelectInRect(const TViewPort& view, const TDevRect& rect);
    void SelectAll();
    int EntityCount() const { return Entities.Count(); }
    int SelectionCount() const { return Selection.Count(); }
    bool Snap(const TViewPort& view, const TDevPoint& point, TPoint2& found) const;
    TBlockDef* FindBlock(const std::string& name) const;
    int CountOnLayer(const TLayerDef* layer) const;
    static void BoundsOf(const TDLList<TDrawObj>& list, TPoint2& minimum, TPoint2& maximum);
    virtual std::string CopyToText() { return {}; }
    virtual void PasteFromText(const std::string&) {}

    // Adds an entity made elsewhere (readers) to the current block if any, else to the entities.
    void AddEntity(TDrawObj* entity);

    std::string Name;
    TNamedList<TLayerDef> Layers;
    TNamedList<TXRefDef> XRefs;
    const TColorMap* ColorMap = nullptr;
    std::string FontName;
    TDLList<TDrawObj> Selection;
    bool AnnotationsMerged = false;
    bool Modified = false;
    TDLList<TDrawObj> Entities;
    TBlockList Blocks;
    // The attributes that the next created entity takes.
    TEntityAttribs Current{nullptr, RGBColor(0, 255, 255), 0, 0.001};
    TBlockDef* CurrentBlock = nullptr;
    std::string LayerPrefix;
    TPoint2 ExtMin{0.0, 0.0};
    TPoint2 ExtMax{1000.0, 1000.0};

private:
    // Prepares the canvas and draws the entities of the range, in its order.
    template <class Range> void DrawList(TViewPort& view, const Range& list);
    // The entities whose reach meets the device rectangle widened by two pixels, in list order.
    void EntitiesNear(const TViewPort& view, const TDevRect& rect,
                      std::vector<TDrawObj*>& out) const;
    // The index brought up to date with the list; the caller holds indexLock_.
    TSpatialIndex& Index() const;

    mutable std::mutex indexLock_;
    mutable std::unique_ptr<TSpatialIndex> index_;
    mutable std::uint64_t indexedVersion_ = 0;
    mutable int indexedCount_ = 0;
    template <class T> T* Append(T* entity) {
        Entities.Append(entity);
        Modified = true;
        return entity;
    }
};

// Hands the drawing over to be freed only with the process: a command-line program about to exit
// keeps its drawing this way instead of freeing a million entities one by one first.
void KeepUntilExit(std::unique_ptr<TDrawing> drawing);
