#pragma once
// Small pieces shared by the register, package and mail commands.

#include "messages.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

// Keeps the text of every message box, in order; progress is dropped.
class TMessageLog : public TMessages {
public:
    void Message(const std::string& text, const std::string&) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Texts of the record files are single-byte Windows texts.
std::string JsonText(const std::string& text);

// Prints the JSON (with the messages) and gives 0.
int PrintJson(std::ostream& out, nlohmann::json j, const TMessageLog& log);
// Prints the JSON with the messages, the failure on err, and gives 1.
int Fail(std::ostream& out, std::ostream& err, const std::string& command,
         const std::string& message, const TMessageLog& log, nlohmann::json j = {});
// Usage error: gives 2.
int UsageError(std::ostream& err, const std::string& command, const std::string& reason);
