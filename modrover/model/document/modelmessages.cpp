/*
 * Keeps one pointer to the current receiver of messages, never null because a silent object stands
 * in when none is set.
 */
#include "modelmessages.h"

namespace {

class SilentMessages : public KelMessages {
public:
    void Message(const std::string&) override {}
};

SilentMessages silent;
KelMessages* current = &silent;

} // namespace

KelMessages& ModelMessages() {
    return *current;
}

void SetModelMessages(KelMessages* messages) {
    current = messages ? messages : &silent;
}

// The old seam is read before the new one goes in, so nested guards must end in reverse order.
KelMessagesGuard::KelMessagesGuard(KelMessages& messages) : previous_(&ModelMessages()) {
    SetModelMessages(&messages);
}

KelMessagesGuard::~KelMessagesGuard() {
    SetModelMessages(previous_);
}
