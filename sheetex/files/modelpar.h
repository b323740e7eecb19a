#pragma once
// Parameters of the current Quarrik model, read from "par\model.par" in the model folder.

#include <string>
#include <string_view>
#include <vector>

struct TModPar {
    static constexpr int MaxUserAtts = 50;

    std::string ModelFolder;           // empty until a model is chosen
    bool FelixCad = false;             // the model's drawings are FelixCad drawings
    int UserAttCount = 0;              // number of user attribute names
    std::vector<std::string> UserAtts; // at most MaxUserAtts names

    // Reads the parameter lines of a model.par text into this record (names are appended).
    void ReadText(std::string_view text);
};

// The one process-wide instance.
TModPar& ModPar();

// Stores the folder and clears the FelixCad flag and the names; false if the folder is empty or
// par\model.par is missing (found ignoring letter case), otherwise reads it and returns true.
bool LoadModelPar(const std::string& modelFolder);
