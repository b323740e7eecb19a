#pragma once
// Pieces the modrover-cli commands share: reading numbers and vectors from arguments, opening the
// model with its messages collected, and printing the one JSON object of a command.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "kelvector.h"

class KelGLBody;
class KelModelDoc;

// A finite number, the whole text.
bool CliNumber(std::string_view text, double& value);
// "X,Y,Z" of three finite numbers.
bool CliVector(const std::string& text, KelVector& v);
nlohmann::ordered_json CliVectorJson(const KelVector& v);
// "member", "cleat", "plate", "bolt_group", "weld", "curve" or "body".
const char* CliBodyKind(const KelGLBody& body);
// The mark of a body (a curved member's name), UTF-8.
std::string CliMarkText(const KelGLBody& body);
// The tolerance a view fitted to the model picks with: the first stored view's half extent / 40,
// or without a view a fortieth of half the model's diagonal.
double CliDefaultTolerance(const KelModelDoc& doc);
// Opens the model; on failure `message` holds what the model reported.
bool CliOpen(KelModelDoc& doc, const std::string& path, std::string& message);
void CliPrint(const nlohmann::ordered_json& j);
