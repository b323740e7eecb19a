#pragma once
// "modrover-cli pick ...": the arguments after "pick"; returns the exit status.

#include <string>
#include <vector>

int RunPickCommand(const std::vector<std::string>& args);
