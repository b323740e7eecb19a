#pragma once
// Collectors of what a core reports to the user: each records the texts in order and is the
// core's message seam for as long as it lives, restoring the previous seam after. Header-only,
// so a test program needs only the core it already links.

#include "messages.h"

// The drawing core and the file readers (message boxes, and progress calls when asked).
class TMessageCollector : public TRecordingMessages {
public:
    explicit TMessageCollector(bool withProgress = false)
        : TRecordingMessages(withProgress), guard_(*this) {}

private:
    TMessagesGuard guard_;
};
