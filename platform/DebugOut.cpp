#include "platform/DebugOut.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform {

bool DebugOutEnabled()
{
    static const bool enabled = std::getenv("VARNEX_DEBUG") != nullptr;
    return enabled;
}

void DebugOut(std::string_view text)
{
    if (!DebugOutEnabled())
        return;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // One write per line keeps the output of several threads apart.
    std::string line(text);
    if (line.empty() || line.back() != '\n')
        line += '\n';
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

} // namespace platform
