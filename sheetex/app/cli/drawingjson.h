#pragma once
// A drawing described as JSON for sheetex-cli: layers, blocks, references, entity counts and,
// when asked, every entity with its geometry. Texts are converted from Windows-1252 to UTF-8.

#include "drawing.h"

#include <nlohmann/json.hpp>

// Objects keep their keys in the order written.
using json = nlohmann::ordered_json;

// The type name of an entity: "line", "polyline", "text", "fill", "arc", "ellipse", "insert"
// or "cloud".
const char* EntityTypeName(const TDrawObj& entity);

json EntityToJson(const TDrawObj& entity);

// extents, layers, blocks, xrefs, counts; and entities when withEntities.
json DrawingToJson(const TDrawing& drawing, bool withEntities);
