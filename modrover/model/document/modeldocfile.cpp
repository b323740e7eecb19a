// The document's file: read and written through the MRV layer, failures reported to the user.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "kelpaths.h"
#include "modeldoc.h"
#include "modelmessages.h"
#include "mrvbytes.h"
#include "mrvfile.h"

int KelModelDoc::ReadModelData(std::string_view data, const std::string& name) {
    // The welds' solids are made from the data after loading, so the document keeps a copy.
    std::shared_ptr<char[]> copy;
    if (!data.empty()) {
        copy = std::make_shared_for_overwrite<char[]>(data.size());
        std::memcpy(copy.get(), data.data(), data.size());
    }
    const std::string_view kept(copy.get(), data.size());
    return ReadModelData(kept, std::move(copy), name);
}

int KelModelDoc::ReadModelData(std::string_view data, std::shared_ptr<const char[]> owner,
                               const std::string& name) {
    KelModelContents fresh;
    try {
        MrvReadModel(data, std::move(owner), fresh);
    } catch (const MrvLaterVersion&) {
        ModelMessages().Message(kLaterVersionMessage);
        return 0;
    } catch (const MrvFormatError& e) {
        ModelMessages().Message("The model file \"" + name + "\" cannot be read: " + e.what() +
                                " at byte " + std::to_string(e.Offset()) + ".");
        return 0;
    } catch (const std::bad_alloc&) {
        ModelMessages().Message("The model file \"" + name +
                                "\" cannot be read: not enough memory.");
        return 0;
    }
    SwapContents(fresh);
    return 1;
}

int KelModelDoc::ReadModelFile(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path native = KelPath(file);
    if (!std::filesystem::is_regular_file(native, ec)) {
        ModelMessages().Message("Cannot open the file \"" + file + "\".");
        return 0;
    }
    std::ifstream in(native, std::ios::binary);
    // The bytes are read straight into a buffer that is not filled with zeros first, and kept
    // while welds' solids not made yet refer to it.
    std::shared_ptr<char[]> data;
    std::size_t length = 0;
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        if (size > 0) {
            data = std::make_shared_for_overwrite<char[]>(static_cast<std::size_t>(size));
            in.read(data.get(), size);
            length = static_cast<std::size_t>(in.gcount());
        }
    }
    if (!in && !in.eof()) {
        ModelMessages().Message("Cannot open the file \"" + file + "\".");
        return 0;
    }
    const std::string_view bytes(data.get(), length);
    return ReadModelData(bytes, std::move(data), file);
}

std::string KelModelDoc::ModelBytes() const {
    return ModelBytes(kVersion);
}

std::string KelModelDoc::ModelBytes(int version) const {
    return MrvModelBytes(*this, version);
}

int KelModelDoc::WriteModelFile(const std::string& file) const {
    if (!KelWriteFileReplacing(file, ModelBytes())) {
        ModelMessages().Message("Cannot write the file \"" + file + "\".");
        return 0;
    }
    return 1;
}
