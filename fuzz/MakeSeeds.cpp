// Writes the seed corpora of every fuzz target, made with the tests' fixture writers:
//   fuzz_make_seeds <root>   (one folder <root>/<target name without "fuzz_"> per target)

#include "SeedRegistry.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path root = argv[1];
    for (const auto& entry : fuzzseeds::Registry()) {
        try {
            std::filesystem::create_directories(root / entry.name);
            entry.write(root / entry.name);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "seeds of %s: %s\n", entry.name.c_str(), e.what());
            return 1;
        }
    }
    return 0;
}
