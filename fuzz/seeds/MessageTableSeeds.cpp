#include "../SeedRegistry.h"
#include "SeedFiles.h"

FUZZ_SEEDS(message_table)
{
    using fuzzseeds::WriteSeed;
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
        WriteSeed(folder / (pe64 ? "pe32plus-image" : "pe32-image"), 0, testpe::Build(image));
    }
    WriteSeed(folder / "bare-table", 1, table);
    WriteSeed(folder / "format-text", 2, fuzzseeds::Utf16Bytes(u"%1!-10s!|%2!+05d!|%3!.2s!%n%4!*s!%0"));
    WriteSeed(folder / "format-text-ignoring-inserts", 2 | (1 << 2), fuzzseeds::Utf16Bytes(u"%1 %2!x! %%\r\nline"));
}
