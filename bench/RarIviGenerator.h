#pragma once
// The vendor benchmark's 1 GiB RarIvi file (version 10), written with the tests' fixture
// writer: topics and thread names, a few hundred format texts each written once and then
// named by reference, function and file names by reference, and parameters.

#include "helpers/RarIviWriter.h"

#include <cstdio>
#include <string>

namespace benchdata {

constexpr std::uint64_t kRarIviSize = 1ull << 30;
constexpr const char* kRarIviName = "rarivi-1g-v2.RarIvi";

inline bool GenerateRarIvi(const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const std::string header = testrarivi::FileHeader(10);
    // Offsets count from the file's first byte: the header is the first thing put.
    std::uint64_t offset = 0;
    auto put = [&](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), out);
        const auto at = static_cast<std::uint32_t>(offset);
        offset += line.size();
        return at;
    };
    put(header);
    for (std::uint16_t t = 1; t <= 8; ++t) {
        testrarivi::Line topic;
        topic.typeCode = testrarivi::kAddTopic;
        topic.topic = t;
        topic.message = "Subsystem" + std::to_string(t) + "|Topic" + std::to_string(t);
        put(testrarivi::LineV10(topic));
    }
    constexpr int kKinds = 300;
    std::uint32_t firstLine[kKinds] = {};
    std::uint32_t state = 777;
    for (std::uint64_t i = 0; offset < kRarIviSize; ++i) {
        state = state * 1103515245u + 12345u;
        const int kind = static_cast<int>((state >> 8) % kKinds);
        testrarivi::Line l;
        l.typeCode = i % 40 == 0 ? testrarivi::kWarning : testrarivi::kNote;
        l.topic = static_cast<std::uint16_t>(1 + kind % 8);
        l.level = static_cast<std::uint16_t>(kind % 100);
        l.line = static_cast<std::uint16_t>(kind * 3);
        l.threadId = 0x100 + kind % 16;
        l.context[0] = static_cast<std::uint32_t>(i);
        l.time = 133000000000000000ull + i * 1003;
        l.namesFormat = true;
        l.message = std::to_string(i % 10000) + '\0' + std::to_string(state % 977) + '\0';
        if (firstLine[kind] == 0) {
            l.fileName = "c:\\src\\component" + std::to_string(kind % 40) + "\\handler.cpp";
            l.functionName = "Component" + std::to_string(kind) + "::Handle";
            l.formatText = "request {} finished after {} ms";
            firstLine[kind] = put(testrarivi::LineV10(l));
        } else {
            l.fileReference = firstLine[kind];
            l.functionReference = firstLine[kind];
            l.formatA = 0;
            l.formatB = firstLine[kind];
            put(testrarivi::LineV10(l));
        }
    }
    return std::fclose(out) == 0;
}

} // namespace benchdata
