#pragma once
// A clash marker: a label at a point of the model.

#include <string>

#include "kelvector.h"

class KelGLClash {
public:
    KelGLClash(std::string label, const KelVector& position)
        : label(std::move(label)), position(position) {}

    std::string label;
    KelVector position;
};
