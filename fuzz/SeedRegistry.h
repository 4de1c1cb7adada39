// Seed writers of the fuzz targets register themselves here; fuzz_make_seeds runs each one
// into a folder named after its target, so adding a target never touches a shared list.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fuzzseeds {

using SeedWriter = std::function<void(const std::filesystem::path& folder)>;

struct SeedEntry {
    std::string name; // the target's name without "fuzz_"
    SeedWriter write;
};

inline std::vector<SeedEntry>& Registry()
{
    static std::vector<SeedEntry> entries;
    return entries;
}

struct Register {
    Register(std::string name, SeedWriter write) { Registry().push_back({std::move(name), std::move(write)}); }
};

} // namespace fuzzseeds

// FUZZ_SEEDS(evt) { ...write files into `folder`... }
#define FUZZ_SEEDS(name)                                                                                               \
    static void WriteSeeds_##name(const std::filesystem::path& folder);                                                \
    static const fuzzseeds::Register registerSeeds_##name(#name, WriteSeeds_##name);                                   \
    static void WriteSeeds_##name(const std::filesystem::path& folder)
