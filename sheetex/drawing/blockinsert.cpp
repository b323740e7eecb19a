// Block inserts: children built as transformed copies of the definition's entities.
#include "drawing.h"

// The children are placed in final coordinates here, so later drawing needs neither the scales nor
// the definition. Block is a plain pointer that this insert does not free.
TBlockInsert::TBlockInsert(const TBlockDef& block, const TPoint2& insertPoint, double xScale,
                           double yScale, double rotation, const TEntityAttribs& attribs)
    : TDrawObj(attribs), BlockName(block.Name), Block(&block), InsertPoint(insertPoint),
      XScale(xScale), YScale(yScale), Rotation(rotation) {
    for (const TDrawObj* entity : block.Entities) {
        TDrawObj* copy = entity->CopyTransformed(block.BasePoint, insertPoint, xScale, yScale,
                                                 rotation, attribs);
        // An entity may give no copy, and is then left out.
        if (copy)
            Children.Append(copy);
    }
    UpdateBox();
}

TBlockInsert::~TBlockInsert() {
    Children.FreeAll();
}

void TBlockInsert::UpdateBox() {
    // Starting from the insert point gives an insert without children a valid box.
    Box = {InsertPoint.x, InsertPoint.y, InsertPoint.x, InsertPoint.y};
    DrawsBeyondBox = false;
    for (const TDrawObj* child : Children) {
        TakeIn(Box, child->Box);
        // One such child is enough to switch off culling by the insert's box in Draw, which then
        // leaves the decision to the children.
        DrawsBeyondBox = DrawsBeyondBox || child->DrawsBeyondBox;
    }
}

TBox TBlockInsert::BeyondBox() const {
    TBox box = Box;
    for (const TDrawObj* child : Children)
        TakeIn(box, child->ReachBox());
    return box;
}

void TBlockInsert::Draw(TViewPort& view) const {
    if (!DrawsBeyondBox && IsOutside(view))
        return;
    for (const TDrawObj* child : Children)
        child->Draw(view);
}

bool TBlockInsert::HitRect(const TViewPort& view, const TDevRect& rect) const {
    return RectsIntersect(DeviceBox(view), rect);
}

void TBlockInsert::Move(const TPoint2& delta) {
    for (TDrawObj* child : Children)
        child->Move(delta);
    InsertPoint = {InsertPoint.x + delta.x, InsertPoint.y + delta.y};
    TDrawObj::Move(delta);
}

void TBlockInsert::Transform(const TPoint2& base, const TPoint2& destination, double xScale,
                             double yScale, double angle) {
    for (TDrawObj* child : Children)
        child->Transform(base, destination, xScale, yScale, angle);
    InsertPoint = TransformPoint(base, destination, InsertPoint, xScale, yScale, angle);
    // Scales multiply and angles add up: an insert at scale 2 and 30 degrees, transformed by 3 and
    // 45, ends at 6 and 75.
    XScale *= xScale;
    YScale *= yScale;
    Rotation += angle;
    // This must follow the loop, as it gathers the children's new boxes.
    UpdateBox();
}
