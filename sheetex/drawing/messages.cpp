/*
 * Routes messages and progress calls to one process-wide receiver, with a silent one standing in
 * while none is set; cancellation is polled through the same receiver.
 */
#include "messages.h"

namespace {

class TSilentMessages : public TMessages {
public:
    void Message(const std::string&, const std::string&) override {}
};

TSilentMessages silent;
TMessages* current = nullptr;

} // namespace

TMessages& Messages() {
    return current ? *current : silent;
}

void SetMessages(TMessages* messages) {
    current = messages;
}

void CheckProgressCancelled() {
    if (Messages().ProgressCancelled())
        throw ELoadCancelled{};
}

void TRecordingMessages::Message(const std::string& text, const std::string& caption) {
    messages.push_back(caption.empty() ? text : caption + ": " + text);
}

void TRecordingMessages::ProgressCaption(const std::string& text) {
    progress.push_back("caption " + text);
}

void TRecordingMessages::ProgressText(const std::string& text) {
    progress.push_back("text " + text);
}

void TRecordingMessages::ProgressRange(long long minimum, long long maximum) {
    progress.push_back("range " + std::to_string(minimum) + " " + std::to_string(maximum));
}

// Kept out of the progress list; ProgressCancelled compares it with cancelAt.
void TRecordingMessages::ProgressPosition(long long position) {
    lastPosition = position;
}

// The old receiver is read before the new one goes in. If none was set, previous_ points to the
// silent object, not null. Nested guards must end in reverse order.
TMessagesGuard::TMessagesGuard(TMessages& messages) : previous_(&Messages()) {
    SetMessages(&messages);
}

TMessagesGuard::~TMessagesGuard() {
    SetMessages(previous_);
}
