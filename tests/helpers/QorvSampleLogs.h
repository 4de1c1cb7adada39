#pragma once
// Small vendor logs of every line kind, for fuzz seeds and the index fuzzer's fixed log.

#include "helpers/QorvLogWriter.h"

namespace testqorv {

inline const char kSampleUuid[] = "00112233-4455-6677-8899-aabbccddeeff";

// Major 2: metadata of every kind, references to earlier lines, substitution and an
// encrypted block.
inline std::string SampleLogV2()
{
    LogFile log(2, -90, {{"UUID", kSampleUuid}, {"Host", "box"}});
    log.Property("Build", "7");
    log.Topic(1, "Net", "Sock");
    log.Context(0, "Thread", 5, "Thread Name");
    log.Context(1, "ThisPointer", 4, "Ctx Attrib 1");
    log.Context(2, "Id", 6, "Message");
    const std::uint32_t security = log.SecurityContext("cat", "key", "AES", "0123456789abcdef");
    Message first;
    first.typeByte = kStart;
    first.function2.text = "Main";
    first.file2.text = "src\\main.cpp";
    first.message2.text = "{} of {}";
    first.parameters = std::string("a\0b\0c\0", 6);
    first.contexts = {CtxString2(0, "main"), Ctx64(1, 0x1234), CtxRaw(2, std::string(16, 'u'))};
    first.topic = 1;
    first.level = 30;
    const std::uint32_t a = log.Add(first);
    Message created;
    created.typeByte = kCreated;
    created.function2.reference = a;
    created.file2.reference = a;
    created.message2.reference = a;
    created.contexts = {CtxRef2(0, a), Ctx64(1, 0xBEEF)};
    created.threadWidth = 2;
    created.sequenceWidth = 2;
    created.sequence = 0x10203;
    log.Add(created);
    Message secret;
    secret.encrypted = true;
    secret.securityContext = security;
    secret.parameters = "0123456789ABCDEFGHIJ";
    secret.message2.text = "secret";
    secret.exception = true;
    log.Add(secret);
    log.Line(9, "odd");
    return log.Bytes();
}

// Major 3: size strings, references to earlier length words, templates and values.
inline std::string SampleLogV3()
{
    LogFile log(3, 60, {{"UUID", kSampleUuid}});
    log.Topic(2, "Disk", "Io");
    log.Context(0, "Thread", 5, "Thread Name");
    log.Context(1, "Count", 0, "Ctx Attrib 2");
    std::vector<std::uint32_t> words;
    Message m;
    m.function3.text = "Read";
    m.file3.text = "/src/io/read.cpp";
    m.message3.text = "read {} of {}";
    m.parameters = std::string("<\xFF>\0[\xFF]\0", 8);
    m.substitutions = {S3("10"), S3("20")};
    m.contexts = {CtxString3(0, "io"), Ctx32(1, 0xFFFFFFFF)};
    m.topic = 2;
    log.Add(m, &words);
    Message again;
    again.typeByte = kWarning;
    again.function3 = Ref3(words[0]);
    again.file3 = Ref3(words[1]);
    again.message3 = Ref3(words[2]);
    again.substitutions = {Ref3(words[0])};
    again.parameters = std::string("\xFF", 1);
    log.Add(again);
    Message encrypted;
    encrypted.encrypted = true;
    encrypted.message3.text = "x {} y";
    encrypted.parameters = "zz";
    log.Add(encrypted);
    return log.Bytes();
}

// 1100 message lines (every seventh a Start Logging line), enough for index files of a
// thousand records; offsets receives each line's offset.
inline std::string SampleIndexedLog(std::vector<std::uint32_t>* offsets = nullptr)
{
    LogFile log(3, 0, {{"UUID", kSampleUuid}});
    for (int i = 0; i < 1100; ++i) {
        Message m;
        m.typeByte = static_cast<std::uint8_t>(i % 7 ? kNote : kStart);
        m.message3.text = "m";
        const std::uint32_t offset = log.Add(m);
        if (offsets)
            offsets->push_back(offset);
    }
    return log.Bytes();
}

} // namespace testqorv
