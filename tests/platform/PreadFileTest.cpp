/*
 * Checks positioned reads against a copy of the file's content held in memory. A file of
 * reproducible bytes is written once, then several lists of reads are run over it, each on a newly
 * opened reader, so that nothing cached by one list helps the next. Each read must match in both
 * length and bytes.
 */
#include "platform/PreadFile.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using testhelpers::TempFolder;

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (auto& c : bytes) {
        x = x * 1103515245u + 12345u;
        // Takes bits 23 to 30, since the low bits of such a generator repeat after short periods
        // and could make a read from the wrong offset look right.
        c = static_cast<char>(x >> 23);
    }
    return bytes;
}

struct Walk {
    const char* name;
    std::vector<std::pair<std::uint64_t, std::size_t>> reads;
};

// Whatever the order of the reads (on from the cached block, back from it, or jumps such as a
// binary search makes), each read answers exactly the file's bytes, short only at its end.
TEST(PreadFile, EveryOrderOfSmallReadsAnswersTheFilesBytes)
{
    TempFolder temp;
    const std::string path = temp.Path() + "/data.bin";
    const std::string content = Pattern(300 * 1024 + 123);
    TempFolder::Write(path, content);

    std::vector<Walk> walks;
    Walk forward{"forward", {}}, backward{"backward", {}}, jumps{"jumps", {}}, edges{"edges", {}};
    for (std::uint64_t at = 0; at < content.size(); at += 997)
        forward.reads.push_back({at, 997});
    // The condition keeps the unsigned offset from wrapping below 0.
    for (std::uint64_t at = content.size(); at > 1500;) {
        at -= 1500;
        backward.reads.push_back({at, 1500});
    }
    std::mt19937 rng(7);
    // Offsets run up to 99 past the end, where a read must answer 0 bytes.
    for (int i = 0; i < 2000; ++i)
        jumps.reads.push_back({rng() % (content.size() + 100), 1 + rng() % (16 * 1024 - 1)});
    edges.reads = {{4095, 2},
                   {65535, 2},
                   {65536 + 4094, 9000},
                   {0, 1},
                   {content.size() - 1, 10},
                   {content.size(), 5},
                   {content.size() - 70000, 16383},
                   {content.size() - 4000, 100},
                   {10, 100}};
    walks = {forward, backward, jumps, edges};

    for (const Walk& walk : walks) {
        platform::PreadFile file;
        ASSERT_TRUE(file.Open(path));
        std::string buffer;
        for (const auto& [offset, count] : walk.reads) {
            buffer.assign(count, '\0');
            const std::int64_t n = file.ReadAt(buffer.data(), count, offset);
            // substr throws for an offset beyond the end, hence the test before it.
            const std::string expected = offset < content.size() ? content.substr(offset, count) : std::string();
            ASSERT_EQ(n, static_cast<std::int64_t>(expected.size())) << walk.name << " at " << offset;
            ASSERT_EQ(buffer.substr(0, expected.size()), expected) << walk.name << " at " << offset;
        }
    }
}

} // namespace
