#pragma once
// modrover-cli commands that draw or export a model:
//   modrover-cli render FILE OUT.png [--view N | --direction NAME] [--size WxH]
//                [--mode wire|hidden|shaded|transparent]
//   modrover-cli export FILE OUT.stl|OUT.glb
// Exit status: 0 success, 1 file refused or not written, 2 bad usage.

#include <string>
#include <vector>

inline constexpr const char* kViewCommandsUsage =
    "       modrover-cli render FILE OUT.png [--view N | --direction NAME] [--size WxH]\n"
    "                    [--mode wire|hidden|shaded|transparent]\n"
    "       modrover-cli export FILE OUT.stl|OUT.glb\n";

int RunRenderCommand(const std::vector<std::string>& args);
int RunExportCommand(const std::vector<std::string>& args);
