#pragma once
// Little-endian byte reading and writing for MRV model files. The reader works over a buffer held
// in memory, checks every access against its end and reports the offset of each failure; the
// writer appends to a growing byte string.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

// The data ended in the middle of a value. Readers treat it as the end of the file.
class MrvEndOfData : public std::runtime_error {
public:
    explicit MrvEndOfData(std::size_t offset)
        : std::runtime_error("unexpected end of data"), offset_(offset) {}
    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};

// The data cannot be a model file: the load is refused.
class MrvFormatError : public std::runtime_error {
public:
    MrvFormatError(const std::string& what, std::size_t offset)
        : std::runtime_error(what), offset_(offset) {}
    std::size_t Offset() const { return offset_; }

private:
    std::size_t offset_;
};

class MrvByteReader {
public:
    explicit MrvByteReader(std::string_view data) : data_(data) {}

    std::size_t Offset() const { return pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    std::size_t Remaining() const { return data_.size() - pos_; }

    // The bytes not read yet.
    std::string_view Ahead() const { return data_.substr(pos_); }

    // The next byte without consuming it; -1 at the end.
    int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(data_[pos_]); }

    std::uint8_t Byte() {
        Need(1);
        return static_cast<std::uint8_t>(data_[pos_++]);
    }
    char Tag() { return static_cast<char>(Byte()); }
    // ASCII "1" reads as true, anything else as false.
    bool Flag() { return Byte() == '1'; }
    std::int16_t Int16() {
        Need(2);
        const auto* p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
        pos_ += 2;
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    }
    std::int32_t Int32() {
        Need(4);
        const std::uint32_t v = Raw32();
        return static_cast<std::int32_t>(v);
    }
    float Float() {
        Need(4);
        const std::uint32_t v = Raw32();
        float f;
        static_assert(sizeof f == 4);
        std::memcpy(&f, &v, 4);
        return f;
    }
    double Double() {
        Need(8);
        const std::uint64_t lo = Raw32();
        const std::uint64_t hi = Raw32();
        const std::uint64_t v = lo | (hi << 32);
        double d;
        static_assert(sizeof d == 8);
        std::memcpy(&d, &v, 8);
        return d;
    }
    // A 16-bit byte count, then the bytes. Counts above 32767 are refused.
    std::string String() { return std::string(StringView()); }
    // The same without a copy: the bytes stay in the data read.
    std::string_view StringView() {
        const std::size_t at = pos_;
        const std::int16_t n = Int16();
        if (n < 0)
            throw MrvFormatError("text longer than 32767 bytes", at);
        Need(static_cast<std::size_t>(n));
        const std::string_view s = data_.substr(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return s;
    }
    void Skip(std::size_t n) {
        Need(n);
        pos_ += n;
    }

private:
    void Need(std::size_t n) const {
        if (data_.size() - pos_ < n)
            throw MrvEndOfData(pos_);
    }
    std::uint32_t Raw32() {
        const auto* p = reinterpret_cast<const unsigned char*>(data_.data() + pos_);
        pos_ += 4;
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

    std::string_view data_;
    std::size_t pos_ = 0;
};

class MrvByteWriter {
public:
    const std::string& Bytes() const { return out_; }
    std::string& Bytes() { return out_; }

    void Byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void Tag(char t) { out_.push_back(t); }
    void Flag(bool f) { out_.push_back(f ? '1' : '0'); }
    void Int16(std::int16_t v) {
        const auto u = static_cast<std::uint16_t>(v);
        out_.push_back(static_cast<char>(u & 0xff));
        out_.push_back(static_cast<char>(u >> 8));
    }
    void Int32(std::int32_t v) { Raw32(static_cast<std::uint32_t>(v)); }
    void Float(double d) {
        const float f = static_cast<float>(d);
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        Raw32(v);
    }
    void Double(double d) {
        std::uint64_t v;
        std::memcpy(&v, &d, 8);
        Raw32(static_cast<std::uint32_t>(v));
        Raw32(static_cast<std::uint32_t>(v >> 32));
    }
    // Texts longer than the format's 32767 bytes are cut there.
    void String(std::string_view s) {
        if (s.size() > 32767)
            s = s.substr(0, 32767);
        Int16(static_cast<std::int16_t>(s.size()));
        out_.append(s);
    }

private:
    void Raw32(std::uint32_t v) {
        char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
        out_.append(b, 4);
    }

    std::string out_;
};
