#pragma once
// The model core's messages, recorded in order while the collector lives (the model core's
// twin of TMessageCollector). Header-only, so a test program needs only the model library.

#include "modelmessages.h"

class KelMessageCollector : public KelRecordingMessages {
public:
    KelMessageCollector() : guard_(*this) {}

private:
    KelMessagesGuard guard_;
};
