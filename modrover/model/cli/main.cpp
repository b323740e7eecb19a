#include "modrovercli.h"

int main(int argc, char** argv) {
    return RunModroverCli(std::vector<std::string>(argv + 1, argv + argc));
}
