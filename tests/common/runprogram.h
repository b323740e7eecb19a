#pragma once
// Runs a program with an argument list (no shell between), its output discarded, and waits.

#include <string>
#include <vector>

// The program's exit status; -1 when it could not be started or did not exit normally.
// arguments[0] is the program's path.
int RunProgram(const std::vector<std::string>& arguments);
