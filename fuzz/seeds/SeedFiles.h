// Small helpers shared by the seed writers.
#pragma once

#include "helpers/PeMessageFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzseeds {

inline void WriteSeed(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    testpe::WriteFile(file.string(), bytes);
}

inline void WriteSeed(const std::filesystem::path& file, const std::string& text)
{
    WriteSeed(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// One selector byte in front of the bytes, for targets that pick a mode from their first byte.
inline void WriteSeed(const std::filesystem::path& file, std::uint8_t prefix, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> out{prefix};
    out.insert(out.end(), bytes.begin(), bytes.end());
    WriteSeed(file, out);
}

inline std::vector<std::uint8_t> Utf16Bytes(const std::u16string& s)
{
    std::vector<std::uint8_t> b;
    for (char16_t c : s) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return b;
}

} // namespace fuzzseeds
