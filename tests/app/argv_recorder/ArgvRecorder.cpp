// A program for the external-tool tests: writes its working folder and each argument, one a
// line, to the file named by VARNEX_ARGV_RECORD and exits with the code in VARNEX_ARGV_EXIT.
// The file appears whole (written beside it, then renamed), so a test that sees it reads it all.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const char* record = std::getenv("VARNEX_ARGV_RECORD")) {
        const std::string part = std::string(record) + ".part";
        if (FILE* out = std::fopen(part.c_str(), "w")) {
            char folder[4096] = {};
            if (!::getcwd(folder, sizeof folder))
                folder[0] = '\0';
            std::fprintf(out, "%s\n", folder);
            for (int i = 0; i < argc; ++i)
                std::fprintf(out, "%s\n", argv[i]);
            if (std::fclose(out) == 0)
                std::rename(part.c_str(), record);
        }
    }
    const char* code = std::getenv("VARNEX_ARGV_EXIT");
    return code ? std::atoi(code) : 0;
}
