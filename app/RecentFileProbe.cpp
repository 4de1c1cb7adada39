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

bool ExistsOnDisk(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

} // namespace

FileProbe ProbeFileExists(const std::string& path, std::chrono::milliseconds limit)
{
    return ProbeFile(path, limit, ExistsOnDisk);
}

FileProbe ProbeFile(const std::string& path, std::chrono::milliseconds limit,
                    std::function<bool(const std::string&)> exists)
{
    return ProbeFiles({path}, limit, std::move(exists)).front();
}

std::vector<FileProbe> ProbeFiles(const std::vector<std::string>& paths, std::chrono::milliseconds limit,
                                  std::function<bool(const std::string&)> exists)
{
    if (!exists)
        exists = ExistsOnDisk;
    // Every test starts at once and all share one deadline: many entries on a mount that does
    // not answer cost the limit once, not once each.
    std::vector<std::shared_ptr<ProbeState>> states;
    for (const std::string& path : paths) {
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
            state->exists = exists(path);
            state->finished = true;
        }
        states.push_back(std::move(state));
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<FileProbe> probes;
    for (const auto& state : states) {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (!state->done.wait_until(lock, deadline, [&] { return state->finished; }))
            probes.push_back(FileProbe::TimedOut);
        else
            probes.push_back(state->exists ? FileProbe::Exists : FileProbe::Missing);
    }
    return probes;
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
