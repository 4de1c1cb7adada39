/*
 * Writes a synthetic log in one pass, streaming each record to disk, so memory stays small
 * whatever the file size. A running byte offset, started at the header's size, both ends the loop
 * and gives the absolute positions that later records refer back to. The random sequence has a
 * fixed seed, so the choice of kinds repeats from run to run.
 */
#pragma once
// The vendor benchmark's 1 GiB major 3 log, written with the tests' fixture writer: a few
// hundred functions, files and messages, each written inline once and then referenced by the
// offset of its length word, with substitution templates and values.

#include "helpers/QorvLogWriter.h"

#include <cstdio>
#include <string>
#include <vector>

namespace benchdata {

constexpr std::uint64_t kQorvLogSize = 1ull << 30;
constexpr const char* kQorvLogName = "qorvlog-1g-v1.qorvlog";

inline bool GenerateQorvLog(const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    testqorv::LogFile header(3, 0, {{"UUID", "00112233-4455-6677-8899-aabbccddeeff"}});
    header.Topic(1, "Core", "Main");
    header.Topic(2, "Net", "Socket");
    header.Context(0, "Thread", 5, "Thread Name");
    header.Context(1, "Session", 1, "Ctx Attrib 1");
    std::string bytes = header.Bytes();
    std::uint64_t offset = bytes.size();
    std::fwrite(bytes.data(), 1, bytes.size(), out);

    constexpr int kKinds = 300;
    // The file offsets of the first inline function, file and message length words of a kind.
    std::vector<std::uint32_t> words[kKinds];
    std::uint32_t state = 12345;
    std::string line;
    // The size is tested before each record, so the file ends with a whole record and may pass the
    // limit by part of one.
    for (std::uint64_t i = 0; offset < kQorvLogSize; ++i) {
        state = state * 1103515245u + 12345u;
        // The low bits of this generator repeat with short periods, so they are shifted out before
        // the kind, 0 to 299, is taken.
        const int kind = static_cast<int>((state >> 8) % kKinds);
        testqorv::Message m;
        m.typeByte = static_cast<std::uint8_t>(i % 50 == 0 ? testqorv::kWarning : testqorv::kNote);
        m.ns = 1700000000000000000ull + i * 1000003ull;
        m.topic = 1 + (kind & 1);
        m.level = static_cast<std::uint8_t>(kind % 100);
        m.line = static_cast<std::uint16_t>(kind * 7);
        m.threadId = 0x1000 + kind % 8;
        m.sequence = static_cast<std::uint32_t>(i);
        m.contexts = {testqorv::CtxString3(0, "worker-" + std::to_string(kind % 8)), testqorv::Ctx32(1, kind)};
        // The zero byte is added as a char, since a literal holding it would be cut short there.
        m.parameters = std::string("#\xFF", 2) + '\0' + "(\xFF ms)";
        m.substitutions = {testqorv::S3(std::to_string(i % 1000)), testqorv::S3(std::to_string(state % 97))};
        if (words[kind].empty()) {
            m.function3 = testqorv::S3("Component" + std::to_string(kind) + "::Handle");
            m.file3 = testqorv::S3("src/component" + std::to_string(kind % 40) + "/handler.cpp");
            m.message3 = testqorv::S3("request {} finished {}");
        } else {
            m.function3 = testqorv::Ref3(words[kind][0]);
            m.file3 = testqorv::Ref3(words[kind][1]);
            m.message3 = testqorv::Ref3(words[kind][2]);
        }
        std::vector<std::size_t> positions;
        const std::string body = testqorv::MessageBodyV3(m, &positions);
        // The offset still marks this record's start, and 9 bytes precede the body: two 32-bit
        // words and the type byte. With offset 500 and position 40, 549 is stored. Offsets here
        // are below 1 GiB, so 32 bits hold them.
        if (words[kind].empty())
            for (std::size_t p : positions)
                words[kind].push_back(static_cast<std::uint32_t>(offset + 9 + p));
        line.clear();
        testqorv::PutU32(line, 0);
        testqorv::PutU32(line, testqorv::LengthWord(static_cast<std::uint32_t>(body.size() + 9)));
        testqorv::PutU8(line, m.typeByte);
        line += body;
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) {
            std::fclose(out);
            return false;
        }
        offset += line.size();
    }
    // Closing flushes buffered data, so a late write error shows up here.
    return std::fclose(out) == 0;
}

} // namespace benchdata
