#include "kdwlines.h"

#include "charmask.h"
#include "messages.h"

#include <bit>

#include <cstring>

void TKdwProgress::Start(long long fileSize, const std::string& label) {
    counter = 0;
    maximum = fileSize;
    // At least 1, since Line divides by step.
    step = fileSize / 100 < 1 ? 1 : fileSize / 100;
    enabled = Messages().HasProgress();
    if (!enabled)
        return;
    offset = 0;
    Messages().ProgressPosition(0);
    Messages().ProgressRange(0, fileSize);
    Messages().ProgressText(label);
}

void TKdwProgress::AddToMaximum(long long size) {
    maximum += size;
    step = maximum / 100 < 1 ? 1 : maximum / 100;
    if (enabled)
        Messages().ProgressRange(0, maximum);
}

void TKdwProgress::Line(long long filePosition) {
    ++counter;
    if (enabled && counter % step == 0) {
        // offset shifts the position past what was read before this file, so the bar continues
        // instead of starting over.
        Messages().ProgressPosition(filePosition + offset);
        CheckProgressCancelled();
    }
}

TKdwLineReader::~TKdwLineReader() {
    Close();
}

bool TKdwLineReader::OpenFile(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return false;
    path_ = path;
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        long size = std::ftell(file_);
        size_ = size < 0 ? 0 : size;
    }
    if (buffer_.empty())
        buffer_.resize(bufferSize_);
    return Rewind();
}

void TKdwLineReader::OpenMemory(std::string_view text) {
    Close();
    memoryOpen_ = true;
    memory_ = text;
    size_ = static_cast<long long>(text.size());
    Rewind();
}

void TKdwLineReader::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    memoryOpen_ = false;
    memory_ = {};
    path_.clear();
    begin_ = end_ = blockBegin_ = blockEnd_ = 0;
    eof_ = failed_ = false;
    carry_.clear();
    position_ = 0;
    size_ = 0;
}

bool TKdwLineReader::Rewind() {
    return Seek(0);
}

bool TKdwLineReader::Seek(long long offset) {
    begin_ = end_ = blockBegin_ = blockEnd_ = 0;
    eof_ = failed_ = false;
    carry_.clear();
    position_ = offset < 0 ? 0 : (memoryOpen_ && offset > size_ ? size_ : offset);
    if (file_ && std::fseek(file_, static_cast<long>(position_), SEEK_SET) != 0) {
        failed_ = true;
        return false;
    }
    return IsOpen();
}

// Call only when the buffer is used up, as its contents are overwritten. A short read is accepted
// as it is; only a read of 0 bytes ends the file, and ferror then tells an error from the end.
bool TKdwLineReader::Fill() {
    if (eof_ || !file_)
        return false;
    begin_ = blockBegin_ = blockEnd_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (end_ == 0) {
        eof_ = true;
        if (std::ferror(file_))
            failed_ = true;
        return false;
    }
    return true;
}

namespace {

// Removes one CR at most; any before it belongs to the line.
std::string_view StripCR(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

// The first line end from begin_ on in what the buffer holds, or end_. Line ends are found 64
// characters at a time: most lines are short, and a search per line costs more.
size_t TKdwLineReader::NextNewline() {
    const char* data = buffer_.data();
    size_t from = begin_;
    for (;;) {
        if (from >= blockBegin_ && from < blockEnd_) {
            // Clears the bits before from. With line ends at 5 and 12 in a block starting at 0 and
            // from at 6, bit 5 drops out and 12 is returned. The shift stays below 64 because from
            // lies inside the block.
            const std::uint64_t ahead = newlines_ & (~std::uint64_t{0} << (from - blockBegin_));
            if (ahead)
                return blockBegin_ + static_cast<size_t>(std::countr_zero(ahead));
            from = blockEnd_;
        }
        if (from >= end_)
            return end_;
        blockBegin_ = from;
        blockEnd_ = end_ - from < 64 ? end_ : from + 64;
        // The mask is kept between calls, so one scan serves all the short lines in its block.
        newlines_ = CharMask(data + from, data + blockEnd_, '\n');
    }
}

bool TKdwLineReader::ReadLine(std::string_view& line) {
    if (memoryOpen_) {
        size_t start = static_cast<size_t>(position_);
        // A final line end opens no further line: "a\nb\n" gives "a" and "b", then false.
        if (start >= memory_.size())
            return false;
        size_t nl = memory_.find('\n', start);
        size_t stop = nl == std::string_view::npos ? memory_.size() : nl;
        line = StripCR(memory_.substr(start, stop - start));
        position_ = static_cast<long long>(nl == std::string_view::npos ? stop : nl + 1);
        if (progress_)
            progress_->Line(position_);
        return true;
    }
    if (!file_ || failed_)
        return false;
    carry_.clear();
    bool haveCarry = false;
    for (;;) {
        if (begin_ >= end_ && !Fill()) {
            // A last line without a line end is still delivered, but a read error drops the
            // partial line.
            if (failed_ || !haveCarry)
                return false;
            line = StripCR(carry_);
            break;
        }
        const char* start = buffer_.data() + begin_;
        const size_t nl = NextNewline();
        if (nl < end_) {
            size_t length = nl - begin_;
            begin_ += length + 1;
            position_ += static_cast<long long>(length + 1);
            if (haveCarry) {
                carry_.append(start, length);
                // The CR is stripped only after joining, as it may have ended one buffer while its
                // LF began the next.
                line = StripCR(carry_);
            } else {
                line = StripCR(std::string_view(start, length));
            }
            break;
        }
        // No line end in the rest of the buffer, so save it before Fill overwrites it. With a
        // buffer of 4 bytes, "abcdef\n" is carried as "abcd" and completed by "ef".
        carry_.append(start, end_ - begin_);
        position_ += static_cast<long long>(end_ - begin_);
        begin_ = end_;
        haveCarry = true;
    }
    if (progress_)
        progress_->Line(position_);
    return true;
}
