#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "helpers/LogFileWriter.h"

#include <string>

// Seeds of the row sources: an options byte and a cut byte in front of a log, each log written
// as the programs that produce logs write them (LogFileWriter: appended lines, a partial last
// line).
namespace {

void WriteLog(const std::filesystem::path& file, std::uint8_t options, std::uint8_t cut, const std::string& head,
              const std::vector<std::string>& lines, const std::string& partial)
{
    testhelpers::LogFileWriter writer(file.string());
    writer.Append(std::string{static_cast<char>(options), static_cast<char>(cut)} + head);
    for (const std::string& line : lines)
        writer.AppendLine(line);
    writer.Append(partial);
}

} // namespace

FUZZ_SEEDS(tsv)
{
    WriteLog(folder / "titles", 1 | 2, 128, "id\ttime\tmessage\n", {"1\t10:00\tstarted", "2\t10:01\tline\twith more"},
             "3\t10:02\tpart");
    WriteLog(folder / "data-crlf", 0, 40, "", {"a\tb\r", "\xEF\xBB\xBFx\ty\r", std::string("\0\tz", 3)}, "");
    WriteLog(folder / "bom-mac", 1 | 4, 200, "\xEF\xBB\xBFh1\th2\r", {"1\t2\r3\t4"}, "5");
}

FUZZ_SEEDS(csv)
{
    WriteLog(folder / "titles", 1 | 2, 100, "\"name\",\"age\",\"note\"\n",
             {"\"Smith, J\",42,\"said \"\"hi\"\"\"", "x,1,\"two\nlines\"", "\"a\"  ,b,c"}, "\"open");
    WriteLog(folder / "semicolon-single", 1 | 0x20 | 0x40, 60, "\xEF\xBB\xBF'a';'b'\n", {"'x;y';z", "1;2;3"}, "");
    WriteLog(folder / "tab-mac", 0x80 | 4, 30, "", {"\"a\"\t\"b\"\r\"c\"\td\r"}, "e\tf");
}

FUZZ_SEEDS(w3c)
{
    WriteLog(folder / "iis", 2, 150,
             "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n#Date: 2024-03-05 00:00:00\n"
             "#Fields: date time s-ip cs-method cs-uri-stem sc-status time-taken cs(User-Agent)\n",
             {"2024-03-05 00:00:01 10.0.0.1 GET /index.html 200 15 Mozilla/5.0",
              "2024-03-05 00:00:02 10.0.0.1 GET /a.png 404 - -", "#Fields: time x-note", "12:00:00.250 changed"},
             "2024-03-05 00:00:03 10.0.0.1 GET");
    WriteLog(folder / "quoted", 1 | 2, 90, "#Fields: date time c-ip cs-uri sc-status x-agent\n",
             {"2024-01-01 10:00:00 1.2.3.4 \"/a b\"   200   \"Mozilla/5.0 (X11; Linux)\"",
              "2024-01-01 10:00:01 1.2.3.4 \"multi\nline\" 500 \"\"\"q\"\"\""},
             "");
    WriteLog(folder / "crlf", 0, 10, "#Fields: time cs-method\r\n", {"10:00 GET\r", "10:01 POST\r"}, "");
    WriteLog(folder / "bom", 2, 60, "\xEF\xBB\xBF#Version: 1.0\n#Fields: date time cs-uri sc-status\n",
             {"2024-03-05 00:00:01 /a 200", "2024-03-05 00:00:02 /b 404"}, "2024-03-05 00:00:03 /c");
}
