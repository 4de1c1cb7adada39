#pragma once
// The recent-file menu's test whether each file still exists. The test runs on a thread of its
// own and is waited for at most a time limit, so a file on a mount that no longer answers never
// blocks the window; a test that outlives the limit finishes on its own thread and is ignored.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class FileProbe { Exists, Missing, TimedOut };

// How long the menu waits for one file's test.
constexpr std::chrono::milliseconds kRecentFileProbeLimit{1000};

FileProbe ProbeFileExists(const std::string& path, std::chrono::milliseconds limit = kRecentFileProbeLimit);
// The same with the test given (it runs on the probe's thread and may outlive the call).
FileProbe ProbeFile(const std::string& path, std::chrono::milliseconds limit,
                    std::function<bool(const std::string&)> exists);
// Tests several files at once, each on a thread of its own, all within one limit; the answers
// in the order of the paths.
std::vector<FileProbe> ProbeFiles(const std::vector<std::string>& paths,
                                  std::chrono::milliseconds limit = kRecentFileProbeLimit,
                                  std::function<bool(const std::string&)> exists = {});

// The text of recent-file entry n (1-based): "&n  path" up to 9, "n  path" from 10 on; an
// ampersand of the path is doubled so the menu shows it rather than taking it for a key.
std::string RecentFileMenuLabel(int n, std::string_view path);
