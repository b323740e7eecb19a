#pragma once
// The model chooser's state without its window: the chosen model folder with its work folder,
// name and version, and what the OK button does with a typed name.

#include <string>

struct TModelSelection {
    std::string workFolder;   // with a trailing separator
    std::string modelName;    // last component of the model folder
    std::string modelFolder;  // full path; empty = none
    std::string modelVersion; // "97" or "98"; empty with no model

    // A folder that exists and is a model becomes current (work folder = its parent); any
    // other clears the model and sets the work folder to the root. True when a model is set.
    bool SetModelPath(const std::string& folder);

    enum class TTyped { Model, Moved, Stay };
    // OK with text typed in the name edit while the tree shows treeFolder: the work folder
    // joined with the text, or the text itself, naming a model accepts it (Model); text naming
    // another existing folder moves the work folder there (Moved); anything else stays.
    TTyped AcceptTyped(const std::string& treeFolder, const std::string& text);
};
