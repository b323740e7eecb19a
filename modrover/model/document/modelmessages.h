#pragma once
// The seam through which the model core reports to the user. The application shows each message
// in a modal message box; tests record the texts.

#include <string>
#include <vector>

class KelMessages {
public:
    virtual ~KelMessages() = default;
    virtual void Message(const std::string& text) = 0;
};

// The process-wide seam. Until the application sets one, messages are dropped.
KelMessages& ModelMessages();
// Installs a seam (not owned); nullptr restores the silent default.
void SetModelMessages(KelMessages* messages);

class KelRecordingMessages : public KelMessages {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// Installs a seam for the lifetime of the guard and restores the previous one after.
class KelMessagesGuard {
public:
    explicit KelMessagesGuard(KelMessages& messages);
    ~KelMessagesGuard();
    KelMessagesGuard(const KelMessagesGuard&) = delete;
    KelMessagesGuard& operator=(const KelMessagesGuard&) = delete;

private:
    KelMessages* previous_;
};
