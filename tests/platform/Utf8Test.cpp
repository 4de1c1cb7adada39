// The UTF-8 check against a byte-by-byte reading of the same rules, with the sequences at every
// place relative to the eight-byte runs the check skips through.

#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The slow reference: it walks from sequence to sequence. Length 0 marks an invalid sequence,
// while a length beyond the remaining bytes marks one cut off by the end, accepted only with
// cutShort.
bool ValidByteByByte(const std::string& text, bool cutShort)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(p + i, text.size() - i);
        if (length == 0)
            return false;
        if (length > text.size() - i)
            return cutShort;
        i += length;
    }
    return true;
}

} // namespace

TEST(Utf8, TheCheckAgreesWithTheSequenceRulesWhereverASequenceFalls)
{
    const std::vector<std::string> pieces = {"a",
                                             "plain ascii text",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80",
                                             "\xFF",
                                             "\xC0\xAF",     // overlong
                                             "\xED\xA0\x80", // surrogate
                                             "\xC3",
                                             "\xE2\x82", // cut short
                                             "\x80"};
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(3);
    for (int round = 0; round < 20000; ++round) {
        // A prefix of 0 to 19 bytes shifts the pieces across every offset within an eight-byte
        // run.
        std::string text(random() % 20, 'x');
        // Up to two pieces are joined, which can also form new sequences: "\xC3" followed by
        // "\x80" is valid.
        for (int n = int(random() % 3); n > 0; --n)
            text += pieces[random() % pieces.size()];
        // With an empty tail the text may end inside a sequence, where cutShort decides; any 'y'
        // after a cut sequence makes it invalid either way.
        text += std::string(random() % 20, 'y');
        for (const bool cutShort : {false, true}) {
            const bool expected = ValidByteByByte(text, cutShort);
            ASSERT_EQ(IsValidUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), cutShort), expected)
                << text.size() << " cutShort " << cutShort;
        }
    }
}
