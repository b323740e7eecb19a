#pragma once
// One attribute name with the distinct values found for it on the model's members.

#include <algorithm>
#include <string>
#include <vector>

class KelAttribList {
public:
    explicit KelAttribList(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const std::vector<std::string>& Values() const { return values_; }

    // Ignored when an equal value (case-sensitive) is already listed.
    void AddValue(const std::string& value) {
        if (std::find(values_.begin(), values_.end(), value) == values_.end())
            values_.push_back(value);
    }

private:
    std::string name_;
    std::vector<std::string> values_;
};
