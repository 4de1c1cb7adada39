#pragma once

#include <string_view>

namespace platform {

// Diagnostics of the program: written to standard error when VARNEX_DEBUG is set,
// dropped otherwise. Safe to call from any thread.
void DebugOut(std::string_view text);

bool DebugOutEnabled();

} // namespace platform
