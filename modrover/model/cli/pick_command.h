#pragma once
// "modrover-cli pick FILE --origin X,Y,Z --dir X,Y,Z [--type 0..4] [--tolerance T] [--far F]":
// the model-wide pick along one ray, printed as JSON. The tolerance defaults to the first stored
// view's half extent / 40 (or, without a view, a fortieth of half the model's diagonal); far
// defaults to no limit. Exit status: 0 success, 1 file refused, 2 bad usage.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class KelGLEntity;

int RunPickCommand(const std::vector<std::string>& args);

// A picked element as JSON: "vertex", "edge", "arc", "face" or "hole" with its data.
nlohmann::ordered_json PickedElementJson(const KelGLEntity* element);
