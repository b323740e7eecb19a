/*
 * Builds the JSON description of a drawing from the top down: DrawingToJson collects the tables
 * and counts and, on request, hands each top-level entity to EntityToJson. That writes the fields
 * common to all entities first and then the geometry of the entity's kind. Block inserts and
 * clouds carry children, which go through EntityToJson again, so the JSON nests as the drawing
 * does. Names and texts are converted to UTF-8 on the way in, as JSON requires.
 */
#include "drawingjson.h"

#include "codepage.h"

namespace {

json Point(const TPoint2& p) {
    return json::array({p.x, p.y});
}

json Points(const std::vector<TPoint2>& points) {
    json list = json::array();
    for (const TPoint2& p : points)
        list.push_back(Point(p));
    return list;
}

// Calls EntityToJson, which calls this again for a child that is itself an insert; the recursion
// ends at entities without children. An insert with nothing in it gives an empty array.
json Children(const TDLList<TDrawObj>& list) {
    json children = json::array();
    for (const TDrawObj* child : list)
        children.push_back(EntityToJson(*child));
    return children;
}

const char* KindName(TEntityKind kind) {
    switch (kind) {
    case TEntityKind::Line:
        return "line";
    case TEntityKind::PolyLine:
        return "polyline";
    case TEntityKind::Text:
        return "text";
    case TEntityKind::Fill:
        return "fill";
    case TEntityKind::Arc:
        return "arc";
    case TEntityKind::Ellipse:
        return "ellipse";
    case TEntityKind::Cloud:
        return "cloud";
    case TEntityKind::BlockInsert:
        return "insert";
    }
    // Reached only by a value that none of the cases names. The switch has no default, so a
    // compiler can warn when a new kind is left out.
    return "unknown";
}

} // namespace

const char* EntityTypeName(const TDrawObj& e) {
    return KindName(e.Kind());
}

json EntityToJson(const TDrawObj& e) {
    json j;
    j["type"] = EntityTypeName(e);
    // An entity may have no layer; it then gets an empty string, so the key is present with the
    // same type for each entity.
    j["layer"] = e.Layer ? AnsiToUtf8(e.Layer->Name) : std::string();
    j["colour"] = e.Color;
    j["style"] = e.Style;
    j["width"] = e.Width;
    j["tags"] = json::array({e.Tag1, e.Tag2, e.Tag3});
    j["bbox"] = json::array({e.Box.xmin, e.Box.ymin, e.Box.xmax, e.Box.ymax});
    // static_cast checks nothing at run time, so each branch relies on Kind() matching the
    // object's real class. A kind without a branch would still give the common fields above.
    if (e.Kind() == TEntityKind::Line) {
        const auto* line = static_cast<const TLine*>(&e);
        j["p1"] = Point(line->Start());
        j["p2"] = Point(line->End());
    } else if (e.Kind() == TEntityKind::PolyLine) {
        const auto* poly = static_cast<const TPolyLine*>(&e);
        j["points"] = Points(poly->Points);
    } else if (e.Kind() == TEntityKind::Text) {
        const auto* text = static_cast<const TText*>(&e);
        j["origin"] = Point(text->Origin);
        j["height"] = text->Height;
        j["angle"] = text->Angle;
        j["text"] = AnsiToUtf8(text->Text);
    } else if (e.Kind() == TEntityKind::Fill) {
        const auto* fill = static_cast<const TFill*>(&e);
        j["corners"] = Points({fill->P1, fill->P2, fill->P3, fill->P4});
    } else if (e.Kind() == TEntityKind::Arc) {
        const auto* arc = static_cast<const TArc*>(&e);
        j["centre"] = Point(arc->Centre);
        j["radius"] = arc->Radius;
        j["start"] = arc->StartAngle;
        j["end"] = arc->EndAngle;
    } else if (e.Kind() == TEntityKind::Ellipse) {
        const auto* ellipse = static_cast<const TEllipse*>(&e);
        j["centre"] = Point(ellipse->Centre);
        j["rx"] = ellipse->XRadius;
        j["ry"] = ellipse->YRadius;
        j["rotation"] = ellipse->Rotation;
    } else if (e.Kind() == TEntityKind::BlockInsert || e.Kind() == TEntityKind::Cloud) {
        // A cloud is read through TBlockInsert as well and gets the same keys; only "type" tells
        // the two apart.
        const auto* insert = static_cast<const TBlockInsert*>(&e);
        j["block"] = AnsiToUtf8(insert->BlockName);
        j["point"] = Point(insert->InsertPoint);
        j["xscale"] = insert->XScale;
        j["yscale"] = insert->YScale;
        j["rotation"] = insert->Rotation;
        j["children"] = Children(insert->Children);
    }
    return j;
}

json DrawingToJson(const TDrawing& drawing, bool withEntities) {
    json j;
    TPoint2 minimum, maximum;
    drawing.GetExtents(minimum, maximum);
    j["extents"] = json::array({minimum.x, minimum.y, maximum.x, maximum.y});

    json layers = json::array();
    for (const auto& layer : drawing.Layers) {
        layers.push_back({{"name", AnsiToUtf8(layer->Name)},
                          {"colour_index", layer->ColorIndex},
                          {"style", layer->Style},
                          {"width", layer->Width},
                          {"visible", layer->Visible},
                          {"locked", layer->Locked}});
    }
    j["layers"] = layers;

    json blocks = json::array();
    // Here "entities" is the number of entities in the block, whereas the top-level key of that
    // name holds the list of them.
    for (const TBlockDef* block : drawing.Blocks) {
        blocks.push_back({{"name", AnsiToUtf8(block->Name)},
                          {"base", Point(block->BasePoint)},
                          {"entities", block->Entities.Count()}});
    }
    j["blocks"] = blocks;

    json xrefs = json::array();
    for (const auto& xref : drawing.XRefs) {
        xrefs.push_back({{"name", AnsiToUtf8(xref->Name)},
                         {"path", AnsiToUtf8(xref->Path)},
                         {"loaded", xref->Loaded}});
    }
    j["xrefs"] = xrefs;

    // Counted by class in one walk, then named.
    int byKind[static_cast<int>(TEntityKind::Cloud) + 1] = {};
    // The array is sized by Cloud, which must therefore stay the highest kind; a greater one would
    // be counted past the end. Only top-level entities are walked: an insert with five children
    // adds one to "insert" and nothing for the children.
    for (const TDrawObj* e : drawing.Entities)
        ++byKind[static_cast<int>(e->Kind())];
    json counts = json::object();
    // Each kind gets its key, with 0 where the drawing has none, and the keys follow the order of
    // the enum's values.
    for (int k = 0; k <= static_cast<int>(TEntityKind::Cloud); ++k) {
        counts[KindName(static_cast<TEntityKind>(k))] = byKind[k];
    }
    j["counts"] = counts;

    if (withEntities) {
        json entities = json::array();
        for (const TDrawObj* e : drawing.Entities)
            entities.push_back(EntityToJson(*e));
        j["entities"] = entities;
    }
    return j;
}
