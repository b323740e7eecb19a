/*
 * Refuses each call with a message on standard error and the bad-usage status 2.
 */
#include "pick_command.h"

#include <iostream>

int RunPickCommand(const std::vector<std::string>& /*args*/) {
    std::cerr << "pick is not available yet\n";
    return 2;
}
