// A program for the external-tool tests: writes its working folder and each argument, one a
// line, to the file named by VARNEX_ARGV_RECORD and exits with the code in VARNEX_ARGV_EXIT.

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const char* record = std::getenv("VARNEX_ARGV_RECORD")) {
        if (FILE* out = std::fopen(record, "w")) {
            char folder[4096] = {};
            if (!::getcwd(folder, sizeof folder))
                folder[0] = '\0';
            std::fprintf(out, "%s\n", folder);
            for (int i = 0; i < argc; ++i)
                std::fprintf(out, "%s\n", argv[i]);
            std::fclose(out);
        }
    }
    const char* code = std::getenv("VARNEX_ARGV_EXIT");
    return code ? std::atoi(code) : 0;
}
