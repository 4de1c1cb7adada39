#pragma once

#include "platform/WinTypes.h"

// Milliseconds from a monotonic clock, as a 32-bit counter that wraps around after about
// 49.7 days: differences are taken as unsigned 32-bit numbers.
DWORD GetTickCount();
