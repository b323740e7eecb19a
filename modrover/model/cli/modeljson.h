#pragma once
// The model as one JSON object, for "modrover-cli info".

#include <string>

#include <nlohmann/json.hpp>

class KelModelDoc;

// `ok`, `error` and the document's contents; `bodies` as well when asked.
nlohmann::ordered_json ModelInfo(KelModelDoc& doc, bool withBodies);
