#pragma once
// The one buffered line reader of the KDW reader. It reads a file (or a text held in memory)
// line by line, accepts CR LF and lone LF endings, and moves the shared progress bar after
// every step-th line.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Progress state of one read: the line counter and step, and the offset that is added to the
// file position when the bar moves (the size of a base drawing read before the file itself).
struct TKdwProgress {
    bool enabled = false; // a progress dialog exists and this read updates it
    long long counter = 0;
    long long step = 1;
    long long offset = 0;
    long long maximum = 0;

    // Starts a read of a file of the given size: counter 0, step = size / 100 (at least 1).
    // With a progress dialog also offset 0, position 0, range 0..size and the label.
    void Start(long long fileSize, const std::string& label);
    // Grows the bar's maximum by a further file and recomputes the step.
    void AddToMaximum(long long size);
    // Called for every line read with the file position after it.
    void Line(long long filePosition);
};

class TKdwLineReader {
public:
    // Bytes read from a file at a time; a longer line is put together across reads. Fuzz builds
    // define SHEETEX_READ_BUFFER_SIZE as a few bytes, so that lines cross the buffer's end.
    static constexpr size_t DefaultBufferSize =
#ifdef SHEETEX_READ_BUFFER_SIZE
        SHEETEX_READ_BUFFER_SIZE;
#else
        size_t{1} << 16;
#endif

    explicit TKdwLineReader(size_t bufferSize = DefaultBufferSize)
        : bufferSize_(bufferSize ? bufferSize : 1) {}
    ~TKdwLineReader();
    TKdwLineReader(const TKdwLineReader&) = delete;
    TKdwLineReader& operator=(const TKdwLineReader&) = delete;

    // Opens a file for reading; false when it cannot be opened.
    bool OpenFile(const std::string& path);
    // Reads a text held by the caller (it must outlive the reader's use).
    void OpenMemory(std::string_view text);
    void Close();
    bool IsOpen() const {
        return file_ != nullptr || memoryOpen_;
    }

    // Goes back to the first line.
    bool Rewind();
    // Goes to a byte offset (0 to Size()); the next line read starts there.
    bool Seek(long long offset);

    // The next line without its line end; false at the end of the file or on a read error.
    // The view stays valid until the next call.
    bool ReadLine(std::string_view& line);

    // True when a read from the file failed (as opposed to reaching its end).
    bool Failed() const {
        return failed_;
    }
    // Bytes consumed so far (the position after the last line read).
    long long Position() const {
        return position_;
    }
    // The file's path (empty for a text in memory).
    const std::string& Path() const {
        return path_;
    }
    // Size of the file or text in bytes.
    long long Size() const {
        return size_;
    }

    // Every line read is reported to this progress state (none: no progress).
    void SetProgress(TKdwProgress* progress) {
        progress_ = progress;
    }

private:
    bool Fill();
    size_t NextNewline();

    std::FILE* file_ = nullptr;
    std::string path_;
    bool memoryOpen_ = false;
    std::string_view memory_;
    size_t bufferSize_;
    std::vector<char> buffer_;
    size_t begin_ = 0; // next unread byte in buffer_
    size_t end_ = 0;   // bytes held in buffer_
    bool eof_ = false;
    bool failed_ = false;
    // The line ends of buffer_[blockBegin_, blockEnd_), at most 64 characters.
    size_t blockBegin_ = 0;
    size_t blockEnd_ = 0;
    std::uint64_t newlines_ = 0;
    std::string carry_; // a line that crossed the end of the buffer
    long long position_ = 0;
    long long size_ = 0;
    TKdwProgress* progress_ = nullptr;
};
