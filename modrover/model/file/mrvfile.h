#pragma once
// Whole MRV model files: a model read from the file's bytes and the bytes written for a model.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class KelModelContents;

// The file is of a later format version than this program reads: the load is refused.
class MrvLaterVersion : public std::runtime_error {
public:
    MrvLaterVersion() : std::runtime_error("the file is of a later format version") {}
};

// Reads the bytes of a model file into `model`, which is empty. `owner` keeps `data` for the
// welds' solids made when first used; without an owner they are made at once. Data that ends
// early keeps what was read up to there. Throws MrvFormatError (from mrvbytes.h) for data that
// cannot be a model file and MrvLaterVersion; `model` may then hold part of the data.
void MrvReadModel(std::string_view data, std::shared_ptr<const char[]> owner,
                  KelModelContents& model);

// The bytes of the model in the layout of a format version (1 to 4): the fields that version
// lacks are left out.
std::string MrvModelBytes(const KelModelContents& model, int version);
