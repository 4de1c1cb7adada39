#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include <string>

namespace {

// The marked line (two bytes, low first) and the source text.
std::string Seed(unsigned line, const std::string& text)
{
    return std::string{static_cast<char>(line & 0xFF), static_cast<char>(line >> 8)} + text;
}

} // namespace

// Small C++ files with every coloured kind of text.
FUZZ_SEEDS(source_page)
{
    fuzzseeds::WriteSeed(folder / "cpp", Seed(3, "#include <vector>\n#define A(x) \\\n  (x + 1)\n"
                                                 "// line comment\n/* block\n   comment */\n"
                                                 "static const char* s = \"a\\\"b\"; char c = '\\'';\n"
                                                 "unsigned long n = 0x1Fu + 2.5e-3 + 7uint64 + 9L;\n"
                                                 "\tif (a < b && c > d) { return; }\n"));
    fuzzseeds::WriteSeed(folder / "crlf", Seed(2, "int a;\r\nint b;\r\nint c;"));
    fuzzseeds::WriteSeed(folder / "cp1252", Seed(1, "char* s = \"caf\xe9\";\n"));
    fuzzseeds::WriteSeed(folder / "open-comment", Seed(2, "/* a\nb\nc\n"));
}
