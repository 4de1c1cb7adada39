/*
 * Runs binary SIDs through ConvertSidToStringSid and then LookupAccountSid, both driven by one
 * table. A row holds the bytes and the text expected for them, or null where the conversion must
 * fail; the lookup has to report NoneMapped for well-formed and malformed rows alike.
 */
#include "platform/Sid.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Sid, TextFormAndMalformedSids)
{
    using B = std::vector<std::uint8_t>;
    struct Case {
        const char* what;
        B sid;
        const char* text; // null: malformed
    };
    // Sub-authorities are little-endian: 0x15, 0xCD, 0x5B, 0x07 reads as 0x075BCD15, which is
    // 123456789.
    const Case cases[] = {
        {"local system", {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, "S-1-5-18"},
        {"domain user",
         {1,    5,    0,    0,    0,    0,    0, 5, 21, 0, 0,    0, 0x15, 0xCD,
          0x5B, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3,  4, 0xE9, 3, 0,    0},
         "S-1-5-21-123456789-4294967295-67305985-1001"},
        {"no sub-authorities", {1, 0, 0, 0, 0, 0, 0, 1}, "S-1-1"},
        {"authority of 2^32 and more", {1, 1, 0x12, 0x34, 0, 0, 0, 1, 7, 0, 0, 0}, "S-1-0x123400000001-7"},
        {"trailing bytes ignored", {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0, 9, 9}, "S-1-5-18"},
        {"revision 2", {2, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, nullptr},
        {"16 sub-authorities", B(8 + 64, 0), nullptr},
        {"cut short", {1, 2, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, nullptr},
        {"shorter than its header", {1, 0, 0, 0}, nullptr},
        {"empty", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        B sid = c.sid;
        // Eight header bytes plus 16 * 4 make the length right, so the count of 16 is what gets
        // this row refused.
        if (std::string(c.what) == "16 sub-authorities") {
            sid[0] = 1;
            sid[1] = 16;
        }
        std::string text;
        EXPECT_EQ(c.text != nullptr, ConvertSidToStringSid(sid, text));
        EXPECT_EQ(c.text ? c.text : "", text);

        // Starting with text in name proves that a failed lookup clears it.
        std::string name = "x", domain = "y";
        DWORD error = 0;
        EXPECT_FALSE(LookupAccountSid(sid, name, domain, error));
        EXPECT_EQ(sid_error::NoneMapped, error);
        EXPECT_EQ("", name);
    }
}
