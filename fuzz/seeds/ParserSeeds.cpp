#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "filters/FilterMgr.h"
#include "helpers/LogFileWriter.h"
#include "helpers/MachineRegistryWriter.h"
#include "platform/Registry.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Seeds of the parsers of filter texts, registry files, index streams, text files, filter files
// and date and time texts. Files come from the program's own writers or the tests' ones.
namespace {

std::string ReadBack(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string WithOptions(std::uint8_t options, std::uint8_t cut, const std::string& bytes)
{
    return std::string{static_cast<char>(options), static_cast<char>(cut)} + bytes;
}

} // namespace

FUZZ_SEEDS(bel)
{
    using fuzzseeds::WriteSeed;
    const char* const filters[] = {
        "$Message contains \"timeout\" AND $Level >= 2",
        "error OR warn* OR NOT (\"x\" ~ $Time)",
        "$Message =~ \"C:\\\\\\\\Qt|bin\" || $Message iregex_match \"^err.*\"",
        "%user icontains $Message AND ($Level + 1) * 2 == 8 - -2",
        "AND a b c /* comment */ // end\n",
        "$(Message) starts_with \"Err\" and %(n) ne 7 and $Level iends_with \"3\"",
    };
    int n = 0;
    for (const char* filter : filters)
        WriteSeed(folder / ("filter-" + std::to_string(n++)), std::string(1, '\0') + filter);
    const char* const regexes[] = {"timeout|refreshed", "Err(or)?s?", "C:\\\\Qt", "a\\Qb.c\\E+", "[a-z]+\\d{2,}x"};
    const char* const texts[] = {"a timeout here", "Errors", "C:\\Qt", "ab.c", "abc12x"};
    for (int i = 0; i < 5; ++i)
        WriteSeed(folder / ("regex-" + std::to_string(i)),
                  std::string(1, static_cast<char>(2 + i % 2)) + regexes[i] + std::string(1, '\0') + texts[i]);
}

FUZZ_SEEDS(registry)
{
    testreg::Write((folder / "machine.reg").string(),
                   {{"SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\Source",
                     {{"EventMessageFile", "%SystemRoot%\\System32\\source.dll", true}, {"@", "default"}}},
                    {"Software\\A\\\\B", {{"Quote \"and\" back\\slash", "text"}}}});
    // A user hive written by the store itself: every type it keeps.
    const std::filesystem::path user = folder / "user.reg";
    {
        RegistryStore store(user.string(), "HKEY_LOCAL_MACHINE", false);
        store.SetValue("Software\\Brackwell\\Varnex\\Settings", "Count", RegistryValue::Dword(0xDEADBEEF), true);
        store.SetValue("Software\\Brackwell\\Varnex\\Settings", "Name", RegistryValue::String("caf\xC3\xA9\n\"x\""));
        store.SetValue("Software\\Brackwell\\Varnex\\Settings", "Path", RegistryValue::String("%HOME%", REG_EXPAND_SZ));
        store.SetValue("Software\\Brackwell\\Varnex\\Settings", "Blob", RegistryValue::Binary({0, 1, 2, 0xFF}));
        store.SetValue("Software\\Brackwell\\Varnex\\Settings", "List",
                       RegistryValue::Binary({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}, REG_MULTI_SZ));
        store.CreateKey("Software\\Empty Key");
    }
    const std::string text = ReadBack(user);
    std::filesystem::remove(user);
    fuzzseeds::WriteSeed(user, text);
}

FUZZ_SEEDS(txt)
{
    auto write = [&](const char* name, std::uint8_t options, std::uint8_t cut, const std::string& bytes) {
        testhelpers::LogFileWriter writer((folder / name).string());
        writer.Append(WithOptions(options, cut, bytes));
    };
    write("plain", 1 * 4, 128, "Mar  5 10:00:00 host sshd[1]: started\nline\twith tab\n\nlast without end");
    write("utf8-mark", 1 + 0 * 4, 60, "one\r\ntwo\r\n\0three\r\n");
    write("utf16", 2 + 1 * 4, 200, std::string("a\0\n\0\xE9\0\n\0\x3D\xD8\x00\xDE\n\0z", 16));
    write("utf8-no-mark", 3 + 2 * 4 + 0x20, 9, "t\r\nao\xC3\xBBt\rend");
}

FUZZ_SEEDS(index_stream)
{
    auto stream = [&](const char* name, std::uint64_t fileSize, const std::vector<std::uint32_t>& words) {
        std::vector<std::uint8_t> bytes(8);
        std::memcpy(bytes.data(), &fileSize, 8);
        for (std::uint32_t w : words)
            for (int b = 0; b < 4; ++b)
                bytes.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
        fuzzseeds::WriteSeed(folder / name, bytes);
    };
    stream("narrow", 100, {0x20041124, 3, 0, 10, 99});
    stream("empty", 100, {0x20041124, 0});
    stream("wide", 0x300000000ull, {0x20041164, 4, 2, 1, 3, 0, 0xFFFFFFF0u, 5, 6});
}

FUZZ_SEEDS(filter_files)
{
    FilterMgr::FilterGroupInfo group("group", 1);
    group.collapsed = true;
    group.filters.push_back(std::make_shared<FilterMgr::FilterExpressionInfo>("Errors", "$Level >= 2", 1));
    group.filters.push_back(
        std::make_shared<FilterMgr::FilterExpressionInfo>("<it's>", "\"<![CDATA[\" ~ $Message\nOR x", 1));
    std::ostringstream written;
    FilterMgr::Instance().WriteGroupXml(written, group);
    fuzzseeds::WriteSeed(folder / "group.fltx", std::string(1, '\0') + written.str());
    fuzzseeds::WriteSeed(folder / "sample.fltx", std::string(1, '\0') + FilterMgr::GetSampleFilterText());
    fuzzseeds::WriteSeed(folder / "variables.xml",
                         std::string(1, '\1') + "<?xml version=\"1.0\"?>\n<Variables>\n"
                                                "   <Variable name='user' value='timeout'/>\n"
                                                "   <Variable name=\"n\" value=\"a &amp; &#10;b\"/>\n</Variables>");
}

FUZZ_SEEDS(system_time)
{
    const char* const cases[][2] = {
        {"%Y-%m-%d", "2024-03-05"},
        {"%H:%M:%OS", "10:00:01.250"},
        {"%d/%b/%Y:%H:%M:%S", "05/Mar/2024:10:00:00"},
        {"%a %b %e %T %Y", "Tue Mar  5 10:00:00 2024"},
        {"%y%j %p %I", "24065 PM 11"},
        {"%%%n%t%D", "% \t03/05/24"},
    };
    int n = 0;
    for (const auto& [format, text] : cases)
        fuzzseeds::WriteSeed(folder / ("time-" + std::to_string(n++)),
                             std::string(format) + std::string(1, '\0') + text);
}
