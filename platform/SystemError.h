#pragma once

#include "platform/WinTypes.h"

#include <string>

// "0x", the code in lower-case hexadecimal without leading zeros, ", " and the system's
// message text for the code (errno values here).
std::string Win32ErrorText(DWORD code);

// The last system error of this thread (errno).
DWORD GetLastError();
