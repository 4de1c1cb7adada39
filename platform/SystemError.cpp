#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string Win32ErrorText(DWORD code)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x, ", code);
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return std::string(hex) + text;
}

DWORD GetLastError()
{
    return static_cast<DWORD>(errno);
}
