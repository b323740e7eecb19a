#pragma once
// Where a vector file's bytes go: a file written under a temporary name and renamed into place,
// or memory in tests. Writers stream into it piece by piece.

#include <string>
#include <string_view>

class TByteSink {
public:
    virtual ~TByteSink() = default;
    // False when the bytes could not be written; later writes may be ignored.
    virtual bool Write(std::string_view data) = 0;
};

class TStringSink : public TByteSink {
public:
    bool Write(std::string_view data) override {
        Data.append(data);
        return true;
    }
    std::string Data;
};
