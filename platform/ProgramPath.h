#pragma once

#include <string>

// The running program's full path (the target of /proc/self/exe); empty when it cannot be
// found out.
std::string GetProgramPath();

// The folder of the program, without a trailing '/'; empty when the program's path is unknown.
std::string GetProgramFolder();
