#pragma once
// The seam through which the drawing core and the file readers talk to the user: modal message
// boxes and the one shared progress window. The application implements it with dialogs; tests
// record the exact texts.

#include <string>
#include <vector>

class TMessages {
public:
    virtual ~TMessages() = default;

    // A modal message box. The caption is empty for a plain box.
    virtual void Message(const std::string& text, const std::string& caption) = 0;

    // The shared progress window ("if the progress dialog exists").
    virtual bool HasProgress() const { return false; }
    virtual void ProgressCaption(const std::string&) {}
    virtual void ProgressText(const std::string&) {}
    virtual void ProgressRange(long long /*minimum*/, long long /*maximum*/) {}
    virtual void ProgressPosition(long long) {}
    virtual void ProgressShow() {}
    virtual void ProgressHide() {}
    // Whether the progress window offers Cancel (reading a drawing does; other work does not).
    virtual void ProgressCancellable(bool) {}
    // The user asked to stop the work the progress window shows.
    virtual bool ProgressCancelled() const { return false; }
};

// Thrown by a reader at a progress step when the user cancelled the read; the caller gives back
// what was read and reports nothing.
struct ELoadCancelled {};

// Throws ELoadCancelled when the user cancelled; the readers call it where they move the bar.
void CheckProgressCancelled();

// The process-wide seam. Until the application sets one, messages are dropped.
TMessages& Messages();
// Installs a seam (not owned); nullptr restores the silent default.
void SetMessages(TMessages* messages);

// Records every message (and, when asked, every progress call) as text, in order.
class TRecordingMessages : public TMessages {
public:
    explicit TRecordingMessages(bool withProgress = false) : withProgress_(withProgress) {}

    void Message(const std::string& text, const std::string& caption) override;
    bool HasProgress() const override { return withProgress_; }
    void ProgressCaption(const std::string& text) override;
    void ProgressText(const std::string& text) override;
    void ProgressRange(long long minimum, long long maximum) override;
    void ProgressPosition(long long position) override;
    void ProgressShow() override { progress.push_back("show"); }
    void ProgressHide() override { progress.push_back("hide"); }
    bool ProgressCancelled() const override { return cancelAt >= 0 && lastPosition >= cancelAt; }

    // "caption: text" when there is a caption, else the text alone.
    std::vector<std::string> messages;
    std::vector<std::string> progress;
    long long lastPosition = 0;
    // The recorded user cancels once a progress position reaches this (negative: never).
    long long cancelAt = -1;

private:
    bool withProgress_;
};

// Installs a seam for the lifetime of the guard and restores the previous one after.
class TMessagesGuard {
public:
    explicit TMessagesGuard(TMessages& messages);
    ~TMessagesGuard();
    TMessagesGuard(const TMessagesGuard&) = delete;
    TMessagesGuard& operator=(const TMessagesGuard&) = delete;

private:
    TMessages* previous_;
};
