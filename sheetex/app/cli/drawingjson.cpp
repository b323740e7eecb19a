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

json Children(const TDLList<TDrawObj>& list) {
    json children = json::array();
    for (const TDrawObj* child : list)
        children.push_back(EntityToJson(*child));
    return children;
}

} // namespace

const char* EntityTypeName(const TDrawObj& e) {
    if (dynamic_cast<const TLine*>(&e))
        return "line";
    if (dynamic_cast<const TPolyLine*>(&e))
        return "polyline";
    if (dynamic_cast<const TText*>(&e))
        return "text";
    if (dynamic_cast<const TFill*>(&e))
        return "fill";
    if (dynamic_cast<const TArc*>(&e))
        return "arc";
    if (dynamic_cast<const TEllipse*>(&e))
        return "ellipse";
    if (dynamic_cast<const TCloud*>(&e))
        return "cloud";
    if (dynamic_cast<const TBlockInsert*>(&e))
        return "insert";
    return "unknown";
}

json EntityToJson(const TDrawObj& e) {
    json j;
    j["type"] = EntityTypeName(e);
    j["layer"] = e.Layer ? AnsiToUtf8(e.Layer->Name) : std::string();
    j["colour"] = e.Color;
    j["style"] = e.Style;
    j["width"] = e.Width;
    j["tags"] = json::array({e.Tag1, e.Tag2, e.Tag3});
    j["bbox"] = json::array({e.Box.xmin, e.Box.ymin, e.Box.xmax, e.Box.ymax});
    if (auto* line = dynamic_cast<const TLine*>(&e)) {
        j["p1"] = Point(line->Start);
        j["p2"] = Point(line->End);
    } else if (auto* poly = dynamic_cast<const TPolyLine*>(&e)) {
        j["points"] = Points(poly->Points);
    } else if (auto* text = dynamic_cast<const TText*>(&e)) {
        j["origin"] = Point(text->Origin);
        j["height"] = text->Height;
        j["angle"] = text->Angle;
        j["text"] = AnsiToUtf8(text->Text);
    } else if (auto* fill = dynamic_cast<const TFill*>(&e)) {
        j["corners"] = Points({fill->P1, fill->P2, fill->P3, fill->P4});
    } else if (auto* arc = dynamic_cast<const TArc*>(&e)) {
        j["centre"] = Point(arc->Centre);
        j["radius"] = arc->Radius;
        j["start"] = arc->StartAngle;
        j["end"] = arc->EndAngle;
    } else if (auto* ellipse = dynamic_cast<const TEllipse*>(&e)) {
        j["centre"] = Point(ellipse->Centre);
        j["rx"] = ellipse->XRadius;
        j["ry"] = ellipse->YRadius;
        j["rotation"] = ellipse->Rotation;
    } else if (auto* insert = dynamic_cast<const TBlockInsert*>(&e)) {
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

    json counts = {{"line", 0}, {"polyline", 0}, {"text", 0},   {"fill", 0},
                   {"arc", 0},  {"ellipse", 0},  {"insert", 0}, {"cloud", 0}};
    for (const TDrawObj* e : drawing.Entities) {
        const char* type = EntityTypeName(*e);
        if (counts.contains(type))
            counts[type] = counts[type].get<int>() + 1;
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
