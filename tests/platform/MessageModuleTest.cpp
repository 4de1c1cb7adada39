/*
 * Checks how message texts are read out of PE images, both from bytes in memory and from files.
 * Images are built by a helper, so a test can choose the format, the languages and the entries,
 * and then spoil single fields at known offsets. Damage to the headers must refuse the image,
 * while damage inside the resources must only cost it its table. The last test drops the image and
 * spoils a bare message table, to reach the lookup on its own.
 */
#include "platform/MessageModule.h"

#include "helpers/PeMessageFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

using testpe::Bytes;
using testpe::Message;

namespace {

// Ids 1 and 2 adjoin while 7 and 0xC0000010 stand alone, which leaves gaps such as 3 for lookups
// that must fail. Id 7 holds single-byte text, the others UTF-16.
Bytes SampleTable()
{
    return testpe::MessageTable({
        {1, Message::Unicode(u"First %1\r\n")},
        {2, Message::Unicode(u"Second\r\n")},
        {7, Message::Ansi("Caf\xe9 \x80\x81\r\n")},
        {0xC0000010, Message::Unicode(u"High bit set\r\n")},
    });
}

std::unique_ptr<MessageModule> FromBytes(const Bytes& image, DWORD& error)
{
    return MessageModule::FromImage(image, error);
}

// A failure is folded into the returned text, so one comparison covers both outcomes. Only the
// last two decimal digits of the error are shown: 317 would give "<error 17>", so the expected
// "<error 42>" stands for a code ending in 42.
std::u16string Find(const MessageModule& module, DWORD id)
{
    std::u16string text;
    DWORD error = 0;
    if (!module.FindMessage(id, text, error))
        return u"<error " + std::u16string(1, static_cast<char16_t>(u'0' + error % 100 / 10)) +
               std::u16string(1, static_cast<char16_t>(u'0' + error % 10)) + u">";
    return text;
}

} // namespace

TEST(MessageModule, ReadsUnicodeAndAnsiEntriesOfPe32AndPe32Plus)
{
    for (bool pe64 : {false, true}) {
        SCOPED_TRACE(pe64 ? "PE32+" : "PE32");
        testpe::Image image;
        image.pe64 = pe64;
        image.tables = {{0x409, SampleTable()}};
        DWORD error = 0;
        auto module = FromBytes(testpe::Build(image), error);
        ASSERT_TRUE(module);
        EXPECT_TRUE(module->HasMessageTable());
        EXPECT_EQ(0x409, module->GetLanguage());
        EXPECT_EQ(u"First %1\r\n", Find(*module, 1));
        EXPECT_EQ(u"Second\r\n", Find(*module, 2));
        // Windows-1252: e acute, the euro sign, and an undefined byte kept as its own value.
        EXPECT_EQ(u"Caf\u00e9 \u20ac\u0081\r\n", Find(*module, 7));
        EXPECT_EQ(u"High bit set\r\n", Find(*module, 0xC0000010));
        EXPECT_EQ(u"<error 42>", Find(*module, 3));
        EXPECT_EQ(u"<error 42>", Find(*module, 0));
    }
}

TEST(MessageModule, PrefersTheNeutralLanguageThenUsEnglishThenTheFirst)
{
    // Each table holds the same id with a text of its own, so the text found tells which language
    // was chosen.
    auto table = [](const char16_t* text) { return testpe::MessageTable({{1, Message::Unicode(text)}}); };
    struct Case {
        std::vector<std::pair<std::uint16_t, Bytes>> tables;
        std::u16string expected;
        WORD language;
    };
    // The preferred table never stands first in the first two rows, so position can't explain the
    // result. In the third, 0x40C comes before 0x407, which shows that the fallback goes by order
    // in the image and not by the lowest language id.
    const Case cases[] = {
        {{{0x407, table(u"de")}, {0x409, table(u"en")}, {0, table(u"neutral")}}, u"neutral", 0},
        {{{0x407, table(u"de")}, {0x409, table(u"en")}}, u"en", 0x409},
        {{{0x40C, table(u"fr")}, {0x407, table(u"de")}}, u"fr", 0x40C},
    };
    for (const Case& c : cases) {
        testpe::Image image;
        image.tables = c.tables;
        DWORD error = 0;
        auto module = FromBytes(testpe::Build(image), error);
        ASSERT_TRUE(module);
        EXPECT_EQ(c.expected, Find(*module, 1));
        EXPECT_EQ(c.language, module->GetLanguage());
    }
}

TEST(MessageModule, LoadsFromAFileAndReportsWhatIsNotAnImage)
{
    testhelpers::TempFolder temp;
    const std::filesystem::path folder = temp.Path();
    testpe::Image image;
    image.tables = {{0, SampleTable()}};
    testpe::WriteFile((folder / "good.dll").string(), testpe::Build(image));
    testpe::WriteFile((folder / "text.dll").string(), Bytes{'h', 'e', 'l', 'l', 'o'});

    DWORD error = 0;
    auto module = MessageModule::Load((folder / "good.dll").string(), error);
    ASSERT_TRUE(module);
    EXPECT_EQ(u"Second\r\n", Find(*module, 2));

    EXPECT_FALSE(MessageModule::Load((folder / "missing.dll").string(), error));
    // Failures to open or read are reported as plain errno values, and content that can't be
    // parsed as the module's own BadImage.
    EXPECT_EQ(static_cast<DWORD>(ENOENT), error);
    EXPECT_FALSE(MessageModule::Load((folder / "text.dll").string(), error));
    EXPECT_EQ(message_error::BadImage, error);
    EXPECT_FALSE(MessageModule::Load(folder.string(), error));
    EXPECT_EQ(static_cast<DWORD>(EISDIR), error);
}

// Malformed images: each must load or fail cleanly, never read outside the file. Inputs that
// ever broke the parser stay here as rows.
TEST(MessageModule, MalformedImagesFailCleanly)
{
    testpe::Image base;
    base.tables = {{0x409, SampleTable()}};
    const Bytes good = testpe::Build(base);
    // These offsets fit the PE32 layout, where the data directories start 96 bytes into the
    // optional header and the section table follows its 224 bytes. They also need a single table
    // in a single language: the three directory levels then take 24 bytes each, which puts the
    // data entry at 72 and the message table at 88 in the resource section. Changing the base
    // image moves them.
    const std::size_t pe = 0x80, opt = pe + 24, dirs = opt + 96, sections = opt + 224;
    const std::size_t rsrcFile = 0x400; // the resource section's raw data

    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        bool loads;    // still a PE image
        bool hasTable; // and its table is usable
    };
    // 0x3C holds the PE header's offset, dirs + 16 is the third data directory, the resources, and
    // sections + 40 + 20 is the second section's raw pointer. The top bit of a directory entry
    // marks a subdirectory, so 0x80000000 leads back to offset 0, the root itself, and must not
    // send the parser round for ever.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, false, false},
        {"no MZ", [](Bytes& b) { b[0] = 'X'; }, false, false},
        {"PE header offset beyond the file", [&](Bytes& b) { testpe::Put32(b, 0x3C, 0xFFFFFFF0u); }, false, false},
        {"no PE signature", [&](Bytes& b) { b[pe] = 'X'; }, false, false},
        {"unknown optional header magic", [&](Bytes& b) { testpe::Put16(b, opt, 0x107); }, false, false},
        {"optional header larger than the file", [&](Bytes& b) { testpe::Put16(b, pe + 20, 0xFFFF); }, false, false},
        {"optional header too small for its fields", [&](Bytes& b) { testpe::Put16(b, pe + 20, 10); }, false, false},
        {"section table beyond the file", [&](Bytes& b) { testpe::Put16(b, pe + 6, 0xFFFF); }, false, false},
        {"truncated in the resource section", [&](Bytes& b) { b.resize(rsrcFile + 40); }, true, false},
        {"no resource directory entry", [&](Bytes& b) { testpe::Put32(b, opt + 92, 2); }, true, false},
        {"resource RVA in no section", [&](Bytes& b) { testpe::Put32(b, dirs + 16, 0x90000); }, true, false},
        {"resource RVA near 2^32", [&](Bytes& b) { testpe::Put32(b, dirs + 16, 0xFFFFFFF8u); }, true, false},
        {"section raw pointer near 2^32", [&](Bytes& b) { testpe::Put32(b, sections + 40 + 20, 0xFFFFFF00u); }, true,
         false},
        {"directory entry count far beyond the directory", [&](Bytes& b) { testpe::Put16(b, rsrcFile + 14, 0xFFFF); },
         true, true},
        {"type entry pointing at itself", [&](Bytes& b) { testpe::Put32(b, rsrcFile + 20, 0x80000000u); }, true, false},
        {"subdirectory offset beyond the directory", [&](Bytes& b) { testpe::Put32(b, rsrcFile + 20, 0xFFFFFFFFu); },
         true, false},
        {"data entry with a huge size", [&](Bytes& b) { testpe::Put32(b, rsrcFile + 64 + 8 + 4, 0xFFFFFFFFu); }, true,
         false},
        {"data entry RVA outside the section", [&](Bytes& b) { testpe::Put32(b, rsrcFile + 64 + 8, 0x10); }, true,
         false},
        {"block count far beyond the table", [&](Bytes& b) { testpe::Put32(b, rsrcFile + 88, 0x7FFFFFFF); }, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.spoil(bytes);
        DWORD error = 0;
        auto module = FromBytes(bytes, error);
        ASSERT_EQ(c.loads, module != nullptr);
        if (!module) {
            EXPECT_EQ(message_error::BadImage, error);
            continue;
        }
        EXPECT_EQ(c.hasTable, module->HasMessageTable());
        std::u16string text;
        // The results are ignored on purpose: the lookups only have to walk the spoiled table and
        // return. The ids include both ends of the range, where an id counter could wrap.
        for (DWORD id : {0u, 1u, 2u, 7u, 0xFFFFFFFFu})
            module->FindMessage(id, text, error);
    }
}

TEST(MessageModule, TableLookupStopsAtMalformedEntries)
{
    // After the block count come the block's low id at 4, its high id at 8 and the offset of its
    // entries at 12. The rows below spoil these fields.
    const Bytes table = testpe::MessageTable({{10, Message::Unicode(u"a")}, {11, Message::Unicode(u"b")}});
    const std::size_t entry10 = 16; // one block: header 4 + 12 bytes
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        DWORD id;
        bool found;
    };
    // Entries carry no id, so the lookup has to step from the low id by each entry's length. A
    // length of 0 in entry 10 therefore hides 11 as well. With high at 0xFFFFFFFF, a counter
    // compared with it would never pass it, so the walk has to end where the entries do.
    const Case cases[] = {
        {"intact", [](Bytes&) {}, 11, true},
        {"entry length 0 before the wanted one", [&](Bytes& b) { testpe::Put16(b, entry10, 0); }, 11, false},
        {"entry length 3", [&](Bytes& b) { testpe::Put16(b, entry10, 3); }, 10, false},
        {"entry longer than the table", [&](Bytes& b) { testpe::Put16(b, entry10, 0xFFFF); }, 10, false},
        {"block range up to 2^32-1 with the last id wanted", [&](Bytes& b) { testpe::Put32(b, 8, 0xFFFFFFFFu); },
         0xFFFFFFFFu, false},
        {"entries offset beyond the table", [&](Bytes& b) { testpe::Put32(b, 12, 0xFFFFFFF0u); }, 10, false},
        {"low above high", [&](Bytes& b) { testpe::Put32(b, 4, 12); }, 11, false},
        {"odd unicode length without a NUL",
         [&](Bytes& b) {
             // The entry is now 7 bytes: 4 of header, 2 for the letter and one left over. The x
             // spoils the terminator, so the length alone must end the text, and half a unit must
             // not make the lookup fail.
             testpe::Put16(b, entry10, 7);
             b[entry10 + 6] = 'x';
         },
         10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = table;
        c.spoil(bytes);
        std::u16string text;
        EXPECT_EQ(c.found, FindMessageInTable(bytes, c.id, text));
    }
    std::u16string text;
    EXPECT_FALSE(FindMessageInTable({}, 1, text));
    EXPECT_FALSE(FindMessageInTable(Bytes{1, 0, 0}, 1, text));
}
