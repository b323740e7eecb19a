#pragma once
// Where a model's drawings are, as its structural objects ask for them: the document holding the
// objects answers.

#include <string>

class KelDrawingLocator {
public:
    virtual ~KelDrawingLocator() = default;
    // The path of a drawing of the model: drawing folder + "\" + kind + "\" + name + ".kdw",
    // resolved against the model's folder.
    virtual std::string DrawingPath(const std::string& kind, const std::string& name) const = 0;
    // The text shaft drawings' names start with.
    virtual const std::string& ShaftPrefix() const = 0;
};
