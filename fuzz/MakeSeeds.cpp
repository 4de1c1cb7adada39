// Writes the seed corpora of the fuzz targets, made from the same layouts the tests use:
//   MakeSeeds <message-table-corpus-dir> <evt-corpus-dir>

#include "helpers/EvtFileWriter.h"
#include "helpers/PeMessageFileWriter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

void Write(const std::filesystem::path& file, std::uint8_t prefix, const std::vector<std::uint8_t>& bytes,
           bool withPrefix)
{
    std::vector<std::uint8_t> out;
    if (withPrefix)
        out.push_back(prefix);
    out.insert(out.end(), bytes.begin(), bytes.end());
    testpe::WriteFile(file.string(), out);
}

std::vector<std::uint8_t> Utf16(const std::u16string& s)
{
    std::vector<std::uint8_t> b;
    for (char16_t c : s) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::filesystem::path messages = argv[1], evt = argv[2];
    std::filesystem::create_directories(messages);
    std::filesystem::create_directories(evt);

    using testpe::Message;
    const auto table = testpe::MessageTable({
        {1, Message::Unicode(u"First %1 and %2!08x!\r\n")},
        {2, Message::Unicode(u"%1!*.*s!%n%t%0tail\r\n")},
        {3, Message::Ansi("Caf\xe9 %3\r\n")},
        {0x40000001, Message::Unicode(u"%% %. %! %b %r\r\n")},
        {0xC0000010, Message::Unicode(u"Severe %99\r\n")},
    });
    for (bool pe64 : {false, true}) {
        testpe::Image image;
        image.pe64 = pe64;
        image.tables = {{0x407, table}, {0x409, table}};
        Write(messages / (pe64 ? "pe32plus-image" : "pe32-image"), 0, testpe::Build(image), true);
    }
    Write(messages / "bare-table", 1, table, true);
    Write(messages / "format-text", 2, Utf16(u"%1!-10s!|%2!+05d!|%3!.2s!%n%4!*s!%0"), true);
    Write(messages / "format-text-ignoring-inserts", 2 | (1 << 2), Utf16(u"%1 %2!x! %%\r\nline"), true);

    // Event log files: plain, wrapped round the end, dirty.
    std::vector<testevt::Bytes> records;
    for (std::uint32_t i = 0; i < 5; ++i) {
        testevt::Record r;
        r.recordNumber = i + 1;
        r.timeGenerated = 1200000000 + i;
        r.eventId = 1000 + i;
        r.eventType = static_cast<std::uint16_t>(1u << i >> 1);
        r.category = static_cast<std::uint16_t>(i);
        r.strings = {u"one", u"two"};
        if (i % 2)
            r.sid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
        r.data.assign(i * 3, static_cast<std::uint8_t>(i));
        records.push_back(testevt::BuildRecord(r));
    }
    testevt::File plain;
    plain.records = records;
    testpe::WriteFile((evt / "plain.evt").string(), testevt::Build(plain).bytes);

    testevt::File wrapped = plain;
    wrapped.fileSize = 48 + 700;
    wrapped.start = 48 + 500;
    testpe::WriteFile((evt / "wrapped.evt").string(), testevt::Build(wrapped).bytes);

    testevt::File dirty = plain;
    dirty.dirty = true;
    testpe::WriteFile((evt / "dirty.evt").string(), testevt::Build(dirty).bytes);
    return 0;
}
