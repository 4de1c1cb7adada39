#include "app/RecentFileProbe.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

struct ProbeState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool exists = false;
};

} // namespace

FileProbe ProbeFileExists(const std::string& path, std::chrono::milliseconds limit)
{
    return ProbeFile(path, limit, [](const std::string& p) { return ::access(p.c_str(), F_OK) == 0; });
}

FileProbe ProbeFile(const std::string& path, std::chrono::milliseconds limit,
                    std::function<bool(const std::string&)> exists)
{
    auto state = std::make_shared<ProbeState>();
    try {
        // The thread keeps the state alive for as long as its test takes.
        std::thread([state, path, exists] {
            const bool found = exists(path);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->exists = found;
            state->finished = true;
            state->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: test here, as the only way left.
        return exists(path) ? FileProbe::Exists : FileProbe::Missing;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->done.wait_for(lock, limit, [&] { return state->finished; }))
        return FileProbe::TimedOut;
    return state->exists ? FileProbe::Exists : FileProbe::Missing;
}

std::string RecentFileMenuLabel(int n, std::string_view path)
{
    std::string label = (n <= 9 ? "&" : "") + std::to_string(n) + "  ";
    for (char c : path) {
        if (c == '&')
            label += '&';
        label += c;
    }
    return label;
}
