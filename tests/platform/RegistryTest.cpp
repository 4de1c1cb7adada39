/*
 * Checks a registry kept in export files, at two levels: a store that holds one hive in one file,
 * and key handles that work through a store. Values go from a writing store to the file and back
 * through another store opened on the same path, which proves what reached the disk and not what
 * one object remembers. Damaged or oversized files must still yield the parts that parse, along
 * with a flag, and reading must leave the disk alone. The last test picks the machine hive's file
 * through an environment variable, so it resets the shared stores after changing it.
 */
#include "helpers/TempFolder.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

using testhelpers::TempFolder;

namespace {

const std::string Root = "HKEY_CURRENT_USER";

std::shared_ptr<RegistryStore> UserStore(const std::string& path)
{
    return std::make_shared<RegistryStore>(path, Root, false);
}

// The text of a UTF-16LE export file, for its ASCII parts.
std::string TextOf(const std::string& bytes)
{
    std::string text;
    // Starts at 2 to step over the byte-order mark and stops before an odd last byte. A unit whose
    // high byte isn't 0 becomes a question mark.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 ? bytes[i] : '?';
    return text;
}

// A missing value is recorded as a failure with its path and name, but the test goes on, so one
// bad row doesn't hide those after it.
RegistryValue Get(RegistryStore& store, std::string_view path, std::string_view name)
{
    RegistryValue value;
    EXPECT_TRUE(store.GetValue(path, name, value)) << path << " " << name;
    return value;
}

// Multiplying by 7, an odd number, gives 256 different bytes before the pattern repeats, so a lost
// or swapped byte in a long list shows. Byte 37, for example, is 259 - 256 = 3.
std::vector<std::uint8_t> Bytes(size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

const std::string Settings = "Software\\Brackwell\\Varnex\\Settings";

} // namespace

TEST(RegistryStore, ExportFileRoundTripKeepsTypesEscapesCaseAndEmptySegments)
{
    TempFolder folder;
    const std::string file = folder / "registry.reg";
    // The empty name is the key's default value, written as a bare @, so a value really named @
    // has to stay distinct from it. The literal in Unicode is split because the letter e would
    // otherwise be read as another hex digit of \x9F.
    const std::vector<std::pair<std::string, RegistryValue>> values = {
        {"", RegistryValue::String("the default")},
        {"Quote", RegistryValue::String(R"(say "hi" at C:\logs\)")},
        {"Unicode", RegistryValue::String("Gr\xC3\xBC\xC3\x9F"
                                          "e \xF0\x9F\x98\x80")},
        {"Lines", RegistryValue::String("first\r\nsecond")},
        {"Empty Text", RegistryValue::String("")},
        {"Path", RegistryValue::String("%TEMP%\\logs", REG_EXPAND_SZ)},
        {"Count", RegistryValue::Dword(0xDEADBEEF)},
        {"Blob", RegistryValue::Binary(Bytes(200))},
        {"No Bytes", RegistryValue::Binary({})},
        {"Wide", RegistryValue::Binary({1, 2, 3, 4, 5, 6, 7, 8}, REG_QWORD)},
        {"@", RegistryValue::String("a value named @")},
        {"Back\\slash \"name\"", RegistryValue::Dword(7)},
    };
    {
        auto writer = UserStore(file);
        for (const auto& [name, value] : values)
            ASSERT_TRUE(writer->SetValue(Settings, name, value, true)) << name;
        // Two backslashes in a row enclose a key with an empty name: the path is A, then the empty
        // key, then B. Listing A further down returns just that empty name.
        ASSERT_TRUE(writer->SetValue("A\\\\B", "Deep", RegistryValue::Dword(1), true));
        ASSERT_TRUE(writer->CreateKey("MixedCase\\Empty Key"));
        EXPECT_FALSE(writer->HadParseErrors());
    }

    const std::string bytes = TempFolder::Read(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::string text = TextOf(bytes);
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n\r\n", 0), 0u);
    // Quotes and backslashes are escaped inside quoted text, but text with a line break goes out
    // as hex(1), a list of its bytes. The hex(2) line shows their layout, UTF-16LE: 25,00 is the
    // percent sign. The last string is the wrap of a long list: a comma, a backslash and two
    // spaces on the next line.
    for (const char* line :
         {"[HKEY_CURRENT_USER\\Software\\Brackwell\\Varnex\\Settings]\r\n", "@=\"the default\"\r\n",
          "\"Quote\"=\"say \\\"hi\\\" at C:\\\\logs\\\\\"\r\n", "\"Count\"=dword:deadbeef\r\n",
          "\"Path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,", "\"No Bytes\"=hex:\r\n",
          "\"Wide\"=hex(b):01,02,03,04,05,06,07,08\r\n", "\"Lines\"=hex(1):", "[HKEY_CURRENT_USER\\A\\\\B]\r\n",
          "[HKEY_CURRENT_USER\\MixedCase\\Empty Key]\r\n", ",\\\r\n  "})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    auto reader = UserStore(file);
    for (const auto& [name, value] : values)
        EXPECT_EQ(Get(*reader, Settings, name), value) << name;
    EXPECT_EQ(Get(*reader, "A\\\\B", "Deep"), RegistryValue::Dword(1));
    std::vector<std::string> names;
    ASSERT_TRUE(reader->EnumSubKeys("A", names));
    EXPECT_EQ(names, std::vector<std::string>{""});
    // Names compare without regard to case and keep their own.
    EXPECT_TRUE(reader->KeyExists("MIXEDCASE\\empty key"));
    ASSERT_TRUE(reader->EnumSubKeys("", names));
    // Listed by name and not in order of creation: Software was made first and comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "MixedCase", "Software"}));
    EXPECT_EQ(Get(*reader, "software\\brackwell\\varnex\\settings", "COUNT"), RegistryValue::Dword(0xDEADBEEF));
    EXPECT_FALSE(reader->HadParseErrors());
}

TEST(RegistryStore, ReadsExportsWrittenElsewhere)
{
    TempFolder folder;
    const std::string file = folder / "machine.reg";
    // UTF-8 without a byte-order mark, LF line ends, comments, a continued list, deletions
    // and a value type this program never writes.
    TempFolder::Write(file, "Windows Registry Editor Version 5.00\n"
                            "\n"
                            "; exported for the test\n"
                            "[HKEY_CURRENT_USER\\Software\\Old]\n"
                            "\"Stale\"=\"yes\"\n"
                            "\n"
                            "[HKEY_CURRENT_USER\\Software\\Tool]\n"
                            "\"Name\" = \"Tool\"\n"
                            "\"Gone\"=\"soon\"\n"
                            "\"Gone\"=-\n"
                            "\"Data\"=hex:01,02,\\\n"
                            "  03,04\n"
                            "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
                            "\"Small\"=dword:1f\n"
                            "\"Four\"=hex(4):2a,00,00,00\n"
                            "[-HKEY_CURRENT_USER\\Software\\Old]\n");
    auto store = UserStore(file);
    EXPECT_FALSE(store->HadParseErrors());
    EXPECT_FALSE(store->KeyExists("Software\\Old"));
    EXPECT_EQ(Get(*store, "Software\\Tool", "Name"), RegistryValue::String("Tool"));
    RegistryValue gone;
    // The file sets Gone and deletes it on the next line, and its last line deletes a key set near
    // the top, so entries must take effect in file order.
    EXPECT_FALSE(store->GetValue("Software\\Tool", "Gone", gone));
    EXPECT_EQ(Get(*store, "Software\\Tool", "Data"), RegistryValue::Binary({1, 2, 3, 4}));
    EXPECT_EQ(Get(*store, "Software\\Tool", "List"),
              RegistryValue::Binary({0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}, REG_MULTI_SZ));
    EXPECT_EQ(Get(*store, "Software\\Tool", "Small"), RegistryValue::Dword(0x1F));
    // 4 is the type number of REG_DWORD, here given as bytes with the lowest first: 2a,00,00,00 is
    // 0x2A, or 42, and equals a value made with Dword.
    EXPECT_EQ(Get(*store, "Software\\Tool", "Four"), RegistryValue::Dword(42));

    // The older format keeps single-byte texts.
    TempFolder::Write(file, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Env]\r\n\"Path\"=hex(2):25,41,25,00\r\n");
    auto old = UserStore(file);
    EXPECT_FALSE(old->HadParseErrors());
    // The four bytes are three characters and a terminator, which is dropped. Taken as UTF-16LE,
    // the same bytes would make only two units.
    EXPECT_EQ(Get(*old, "Env", "Path"), RegistryValue::String("%A%", REG_EXPAND_SZ));
}

TEST(RegistryStore, BytesThatAreNotUtf8ReadAsTheReplacementCharacterAndStayWritable)
{
    TempFolder folder;
    const std::string file = folder / "user.reg";
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string bytes;
        std::string key;
        std::string value;
        std::string text;
    };
    // Each rejected byte becomes one replacement character: two for FE FF, three for the surrogate
    // ED A0 80, two for the overlong C0 AF. The lone lead byte C3 must not swallow the closing
    // quote after it, or the name would run on, while the valid pair C3 A9 is kept.
    const Case cases[] = {
        {"key", "[HKEY_CURRENT_USER\\Soft\xFE\xFFware]\n\"V\"=\"t\"\n", "Soft" + replacement + replacement + "ware",
         "V", "t"},
        {"value name and text", "[HKEY_CURRENT_USER\\K]\n\"N\xC3\"=\"caf\xE9 \xC3\xA9\"\n", "K", "N" + replacement,
         "caf" + replacement + " \xC3\xA9"},
        {"a surrogate and an overlong form", "[HKEY_CURRENT_USER\\\xED\xA0\x80]\n\"\xC0\xAF\"=\"x\"\n",
         replacement + replacement + replacement, replacement + replacement, "x"},
    };
    for (const Case& c : cases) {
        TempFolder::Write(file, "Windows Registry Editor Version 5.00\n\n" + c.bytes);
        auto store = UserStore(file);
        EXPECT_EQ(Get(*store, c.key, c.value), RegistryValue::String(c.text)) << c.name;
        // Written (as UTF-16LE), the key keeps its name and takes more values.
        EXPECT_TRUE(store->SetValue(c.key, "Added", RegistryValue::Dword(1))) << c.name;
        EXPECT_TRUE(store->SetValue(c.key, "Added", RegistryValue::Dword(2))) << c.name;
        auto again = UserStore(file);
        EXPECT_EQ(Get(*again, c.key, c.value), RegistryValue::String(c.text)) << c.name;
        EXPECT_EQ(Get(*again, c.key, "Added"), RegistryValue::Dword(2)) << c.name;
    }
}

TEST(RegistryStore, AValueNameWithALineBreakIsAPartThatDoesNotParse)
{
    TempFolder folder;
    const std::string file = folder / "user.reg";
    // A lone carriage return inside the quotes spoils just that entry; the next line is still read
    // into the same key.
    TempFolder::Write(file, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\K]\n\"a\rb\"=\"x\"\n"
                            "\"kept\"=\"y\"\n");
    auto store = UserStore(file);
    EXPECT_TRUE(store->HadParseErrors());
    std::vector<std::string> names;
    ASSERT_TRUE(store->EnumValues("K", names));
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    EXPECT_FALSE(store->SetValue("K", "a\rb", RegistryValue::String("x"))) << "no such name is set either";
}

TEST(RegistryStore, TwoInstancesOnOneFileKeepEachOthersValues)
{
    TempFolder folder;
    const std::string file = folder / "Varnex/registry.reg";
    auto first = UserStore(file);
    auto second = UserStore(file);

    ASSERT_TRUE(first->SetValue(Settings, "From First", RegistryValue::String("1"), true));
    // The second store was opened before the first value was written. It has to take in the file's
    // present content before writing, or its own empty view would replace the file and the
    // deletion two lines on would find nothing to delete.
    ASSERT_TRUE(second->SetValue(Settings, "From Second", RegistryValue::String("2"), true));
    ASSERT_TRUE(first->SetValue(Settings, "Later From First", RegistryValue::Dword(3), true));
    ASSERT_TRUE(second->DeleteValue(Settings, "From First"));
    ASSERT_TRUE(second->CreateKey("Software\\Brackwell\\Varnex\\Sources"));

    // Each sees the other's changes.
    RegistryValue value;
    EXPECT_FALSE(first->GetValue(Settings, "From First", value));
    EXPECT_EQ(Get(*first, Settings, "From Second"), RegistryValue::String("2"));
    EXPECT_EQ(Get(*second, Settings, "Later From First"), RegistryValue::Dword(3));
    EXPECT_TRUE(first->KeyExists("Software\\Brackwell\\Varnex\\Sources"));

    auto third = UserStore(file);
    std::vector<std::string> names;
    ASSERT_TRUE(third->EnumValues(Settings, names));
    EXPECT_EQ(names, (std::vector<std::string>{"From Second", "Later From First"}));
}

TEST(RegistryStore, TemporaryFilesLeftByADeadWriterNeverBlockAWrite)
{
    // A writer that died between writing and renaming left its temporary files; a later
    // process may have the same process id.
    TempFolder folder;
    const std::string file = folder / "registry.reg";
    // Leaves 1025 files, numbered 0 to 1024, under this process's own id. A writer that stops at
    // an existing name, or gives up after trying about a thousand numbers, would fail the write
    // below.
    for (int n = 0; n <= 1024; ++n)
        TempFolder::Write(file + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n), "stale");
    auto store = UserStore(file);
    ASSERT_TRUE(store->SetValue(Settings, "Written", RegistryValue::Dword(1), true));
    EXPECT_EQ(Get(*UserStore(file), Settings, "Written"), RegistryValue::Dword(1));
}

TEST(RegistryStore, ACorruptFileKeepsWhatParsesAndIsBackedUpBeforeItIsReplaced)
{
    TempFolder folder;
    const std::string file = folder / "registry.reg";
    // Broken in turn are a value before any key, an unclosed quote, a dword that isn't hex, one
    // with nine digits where eight is the limit, a bad byte, an unknown type, loose text, a key
    // without its bracket and a key of another hive. Foreign must go with its key and not fall to
    // Good, the last key that parsed.
    const std::string corrupt = "Windows Registry Editor Version 5.00\r\n\r\n"
                                "\"Orphan\"=\"before any key\"\r\n"
                                "[HKEY_CURRENT_USER\\Good]\r\n"
                                "\"Kept\"=\"yes\"\r\n"
                                "\"Unclosed\"=\"no end\r\n"
                                "\"BadNumber\"=dword:xyz\r\n"
                                "\"TooLong\"=dword:123456789\r\n"
                                "\"BadBytes\"=hex:01,zz\r\n"
                                "\"Unknown\"=weird:1\r\n"
                                "this line means nothing\r\n"
                                "[HKEY_CURRENT_USER\\Half\r\n"
                                "[HKEY_USERS\\Elsewhere]\r\n"
                                "\"Foreign\"=\"x\"\r\n"
                                "[HKEY_CURRENT_USER\\Good\\Child]\r\n"
                                "\"Also\"=dword:00000002\r\n";
    TempFolder::Write(file, corrupt);
    auto store = UserStore(file);
    EXPECT_TRUE(store->HadParseErrors());
    EXPECT_EQ(Get(*store, "Good", "Kept"), RegistryValue::String("yes"));
    EXPECT_EQ(Get(*store, "Good\\Child", "Also"), RegistryValue::Dword(2));
    std::vector<std::string> names;
    ASSERT_TRUE(store->EnumValues("Good", names));
    EXPECT_EQ(names, std::vector<std::string>{"Kept"});
    EXPECT_FALSE(store->KeyExists("Elsewhere"));

    ASSERT_TRUE(store->SetValue("Good", "New", RegistryValue::String("added")));
    // The backup has the file's old bytes exactly, so the lines that didn't parse, which the
    // rewritten file no longer holds, can still be recovered.
    EXPECT_EQ(TempFolder::Read(file + ".corrupt-1"), corrupt);
    // The flag follows the file's present state: the write left one that parses, which clears it.
    EXPECT_FALSE(store->HadParseErrors());
    auto reader = UserStore(file);
    EXPECT_FALSE(reader->HadParseErrors());
    EXPECT_EQ(Get(*reader, "Good", "Kept"), RegistryValue::String("yes"));
    EXPECT_EQ(Get(*reader, "Good", "New"), RegistryValue::String("added"));

    // A clean file needs no further backup.
    ASSERT_TRUE(store->SetValue("Good", "Another", RegistryValue::Dword(5)));
    EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-2"));
}

TEST(RegistryStore, TruncatedAndRandomFilesNeverCrash)
{
    TempFolder folder;
    const std::string file = folder / "registry.reg";
    {
        auto writer = UserStore(file);
        ASSERT_TRUE(writer->SetValue("First", "One", RegistryValue::Dword(1), true));
        ASSERT_TRUE(writer->SetValue("Second", "Two", RegistryValue::Binary(Bytes(300)), true));
    }
    const std::string whole = TempFolder::Read(file);
    // Cut in the middle of the second key's long list, at an odd byte.
    const std::string cut = whole.substr(0, whole.size() - 301);
    ASSERT_EQ(cut.size() % 2, 1u);
    TempFolder::Write(file, cut);
    auto truncated = UserStore(file);
    EXPECT_TRUE(truncated->HadParseErrors());
    EXPECT_EQ(Get(*truncated, "First", "One"), RegistryValue::Dword(1));

    // The fixed seed gives the same files on each run, so a failing round can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 20; ++round) {
        std::string junk(static_cast<size_t>(random() % 4096), '\0');
        for (char& c : junk)
            c = static_cast<char>(random());
        // Odd rounds get a UTF-16LE byte-order mark, so the junk goes through that decoding as
        // well as the one for files without a mark.
        if (round % 2)
            junk = "\xFF\xFE" + junk;
        TempFolder::Write(file, junk);
        auto store = UserStore(file);
        std::vector<std::string> names;
        // The answers are ignored, since junk may or may not parse as something; the calls just
        // have to return.
        store->EnumSubKeys("", names);
        store->KeyExists("Software");
    }
}

TEST(RegistryStore, KeysDeeperThanTheRegistryAllowsAreRefused)
{
    // A key nested a million levels deep, as a damaged or hostile export file may hold.
    std::string deep;
    for (int level = 0; level < 1000000; ++level)
        deep += "\\a";
    TempFolder folder;
    const std::string file = folder / "registry.reg";
    TempFolder::Write(file, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER" + deep +
                                "]\r\n\"v\"=dword:00000001\r\n"
                                "[HKEY_CURRENT_USER\\Kept]\r\n\"v\"=dword:00000002\r\n");
    auto store = UserStore(file);
    EXPECT_TRUE(store->HadParseErrors());
    // Not even the first level is left behind: a path that is too deep is refused whole and not
    // cut down to the part that would fit.
    EXPECT_FALSE(store->KeyExists("a"));
    EXPECT_EQ(Get(*store, "Kept", "v"), RegistryValue::Dword(2));

    std::string path = "a";
    // Begins with one level and adds 511, so the path has exactly the 512 that are allowed.
    for (int level = 1; level < 512; ++level)
        path += "\\a";
    EXPECT_TRUE(store->CreateKey(path)) << "512 levels";
    EXPECT_FALSE(store->CreateKey(path + "\\a")) << "513 levels";
    EXPECT_FALSE(store->SetValue(path + "\\a", "v", RegistryValue::Dword(3), true));
}

TEST(RegistryStore, ReadingNeverCreatesKeysOrFiles)
{
    TempFolder folder;
    const std::string file = folder / "Varnex/registry.reg";
    auto store = UserStore(file);
    RegistryValue value;
    EXPECT_FALSE(store->GetValue(Settings, "Anything", value));
    EXPECT_FALSE(store->KeyExists(Settings));
    EXPECT_FALSE(RegistryKey::Open(store, Settings));
    // Asking for write access doesn't create a missing key, and neither does SetValue below when
    // its last argument is left out.
    EXPECT_FALSE(RegistryKey::Open(store, Settings, true));
    EXPECT_FALSE(store->SetValue(Settings, "No Key", RegistryValue::Dword(1)));
    // Looks for the folder and not just the file, since a failed write must not leave an empty
    // folder either.
    EXPECT_FALSE(std::filesystem::exists(folder / "Varnex"));

    ASSERT_TRUE(store->CreateKey("Software"));
    const std::string before = TempFolder::Read(file);
    EXPECT_FALSE(RegistryKey::Open(store, "Software\\Missing"));
    EXPECT_EQ(TempFolder::Read(file), before);
}

TEST(RegistryKey, OpensCreatesEnumeratesAndDeletes)
{
    TempFolder folder;
    auto store = UserStore(folder / "registry.reg");
    RegistryKey app = RegistryKey::Create(store, "Software\\Brackwell\\Varnex");
    ASSERT_TRUE(app);
    RegistryKey options = app.CreateSubKey("Sources\\Text File\\Options");
    ASSERT_TRUE(options);
    EXPECT_TRUE(options.SetString("Tab Size", "4"));
    EXPECT_TRUE(options.SetString("Folder", "%HOME%", REG_EXPAND_SZ));
    EXPECT_TRUE(options.SetDword("Width", 120));
    EXPECT_TRUE(options.SetBinary("Layout", {9, 8}));

    RegistryKey reading = RegistryKey::Open(store, "software\\BRACKWELL\\varnex\\Sources\\Text File\\Options");
    ASSERT_TRUE(reading);
    std::string text;
    DWORD number = 0;
    std::vector<std::uint8_t> data;
    EXPECT_TRUE(reading.QueryString("Tab Size", text));
    EXPECT_EQ(text, "4");
    EXPECT_TRUE(reading.QueryString("Folder", text));
    EXPECT_EQ(text, "%HOME%");
    // Text isn't converted: Tab Size holds "4", yet asking for it as a number fails.
    EXPECT_FALSE(reading.QueryDword("Tab Size", number));
    EXPECT_TRUE(reading.QueryDword("Width", number));
    EXPECT_EQ(number, 120u);
    EXPECT_TRUE(reading.QueryBinary("Layout", data));
    EXPECT_EQ(data, (std::vector<std::uint8_t>{9, 8}));
    // Sorted by name, although Tab Size was set first.
    EXPECT_EQ(reading.EnumValues(), (std::vector<std::string>{"Folder", "Layout", "Tab Size", "Width"}));
    // Opened for reading: no changes through it.
    EXPECT_FALSE(reading.SetDword("Width", 1));
    EXPECT_FALSE(reading.DeleteValue("Width"));
    EXPECT_FALSE(reading.CreateSubKey("New"));
    // A name with a line break could not be written back.
    EXPECT_FALSE(options.SetDword("Two\nLines", 1));
    EXPECT_FALSE(app.CreateSubKey("Bad\nKey"));

    EXPECT_TRUE(options.DeleteValue("Width"));
    EXPECT_FALSE(options.DeleteValue("Width"));
    EXPECT_EQ(app.OpenSubKey("Sources").EnumSubKeys(), std::vector<std::string>{"Text File"});
    EXPECT_TRUE(app.DeleteSubKey("Sources"));
    EXPECT_FALSE(app.OpenSubKey("Sources\\Text File"));
    // This handle was opened before its key was deleted along with Sources. Writing through it
    // must fail and must not bring the key back, which the failed second deletion of Sources
    // confirms.
    EXPECT_FALSE(options.SetDword("Width", 1));
    EXPECT_FALSE(app.DeleteSubKey("Sources"));
    EXPECT_TRUE(app.OpenSubKey(""));
}

TEST(RegistryKey, TheMachineHiveIsReadOnlyFromTheNamedFile)
{
    TempFolder folder;
    const std::string file = folder / "machine.reg";
    TempFolder::Write(file, "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application]\r\n"
                            "\"EventMessageFile\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                            "[HKEY_CURRENT_USER\\Software]\r\n");
    const char* saved = std::getenv("VARNEX_MACHINE_REGISTRY");
    // Copied because setenv may invalidate what getenv returned; the pointer is used later only to
    // tell unset from set.
    const std::string savedValue = saved ? saved : "";

    setenv("VARNEX_MACHINE_REGISTRY", file.c_str(), 1);
    ResetRegistryStores();
    const std::string path = "SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application";
    RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, path);
    ASSERT_TRUE(key);
    std::string text;
    EXPECT_TRUE(key.QueryString("EventMessageFile", text));
    // The text comes back as stored: reading a REG_EXPAND_SZ value doesn't expand the variable in
    // it.
    EXPECT_EQ(text, "%A%");
    EXPECT_FALSE(RegistryKey::Open(HKEY_LOCAL_MACHINE, path, true));
    EXPECT_FALSE(RegistryKey::Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\New"));
    // Tries the store directly as well, so the refusal doesn't rest on the key handles alone.
    EXPECT_FALSE(RegistryStore::ForHive(HKEY_LOCAL_MACHINE)->SetValue(path, "X", RegistryValue::Dword(1)));
    // The file also holds a Software key of the current user, which must not turn up under the
    // machine hive.
    EXPECT_FALSE(RegistryKey::Open(HKEY_LOCAL_MACHINE, "Software"));
    const std::string bytes = TempFolder::Read(file);

    // Without the variable the hive is empty and not missing: its root opens and lists no keys,
    // while the path found before is gone.
    unsetenv("VARNEX_MACHINE_REGISTRY");
    ResetRegistryStores();
    EXPECT_FALSE(RegistryKey::Open(HKEY_LOCAL_MACHINE, path));
    EXPECT_TRUE(RegistryKey::Open(HKEY_LOCAL_MACHINE, ""));
    EXPECT_TRUE(RegistryKey::Open(HKEY_LOCAL_MACHINE, "").EnumSubKeys().empty());
    EXPECT_EQ(TempFolder::Read(file), bytes);

    if (saved)
        setenv("VARNEX_MACHINE_REGISTRY", savedValue.c_str(), 1);
    ResetRegistryStores();
}
