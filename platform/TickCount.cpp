/*
 * Cuts the steady clock's millisecond count down to its low 32 bits.
 */
#include "platform/TickCount.h"

#include <chrono>

DWORD GetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
