#pragma once
// Every message box of a command goes to its error stream, in order, as "sheetex-cli: text".

#include "messages.h"

#include <ostream>
#include <string>

class TStreamMessages : public TMessages {
public:
    explicit TStreamMessages(std::ostream& err) : err_(err) {}
    void Message(const std::string& text, const std::string&) override {
        err_ << "sheetex-cli: " << text << "\n";
    }

private:
    std::ostream& err_;
};
