#pragma once
// One batch of entries that the load stage reads and the filter stage evaluates. The entry
// objects stay in the batch between uses and are only refilled.

#include <cstdint>
#include <memory>
#include <vector>

class LogEntry;
class LogSource;

class EntryList {
public:
    static constexpr std::uint32_t BatchSize = 10000;

    // Holds exactly last - first + 1 entry objects (surplus ones go back to the source,
    // missing ones are made) and reads each number from first to last into its object. A
    // failed read is not noticed: the entry holds what the source left in it.
    void Load(std::uint32_t first, std::uint32_t last, LogSource* source, int column);

    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // Each entry goes back through LogSource::DeleteEntry of the source that made it.
    std::vector<std::shared_ptr<LogEntry>> entries;
};
