#pragma once
// One batch of entries that the load stage reads and the filter stage evaluates. The entry
// objects stay in the batch between uses and are only refilled. A batch may instead hold the
// bytes of its entries (LoadRun), which the filter stage makes into entries itself, only
// where a filter needs them.

#include "core/LogGrowthMark.h"
#include "core/LogSourceRunRead.h"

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
    // Reads the bytes of the entries from first to last where the source gives them so
    // (LogSourceRunRead), else exactly as Load. Entry objects are kept for a later Load.
    void LoadRun(std::uint32_t first, std::uint32_t last, LogSource* source, int column);
    // The batch holds bytes (run), not filled entry objects.
    bool HoldsRun() const { return holdsRun; }

    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // The last entry was the log's last when the batch was read: its end may not have been
    // written yet (an entry that another one followed was whole). endMark tells whether the
    // log grew after that read.
    bool openEnd = false;
    LogGrowthMark endMark;
    // Each entry goes back through LogSource::DeleteEntry of the source that made it.
    std::vector<std::shared_ptr<LogEntry>> entries;
    // The bytes, when HoldsRun().
    EntryRun run;

private:
    bool holdsRun = false;
};
