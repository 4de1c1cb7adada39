#include "../SeedRegistry.h"
#include "SeedFiles.h"

#include "helpers/EvtFileWriter.h"

// Event log files: plain, wrapped round the end, dirty.
FUZZ_SEEDS(evt)
{
    std::vector<testevt::Bytes> records;
    for (std::uint32_t i = 0; i < 5; ++i) {
        testevt::Record r;
        r.recordNumber = i + 1;
        r.timeGenerated = 1200000000 + i;
        r.eventId = 1000 + i;
        r.eventType = static_cast<std::uint16_t>(1u << i >> 1);
        r.category = static_cast<std::uint16_t>(i);
        r.strings = {u"one", u"two"};
        if (i % 2)
            r.sid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
        r.data.assign(i * 3, static_cast<std::uint8_t>(i));
        records.push_back(testevt::BuildRecord(r));
    }
    testevt::File plain;
    plain.records = records;
    fuzzseeds::WriteSeed(folder / "plain.evt", testevt::Build(plain).bytes);

    testevt::File wrapped = plain;
    wrapped.fileSize = 48 + 700;
    wrapped.start = 48 + 500;
    fuzzseeds::WriteSeed(folder / "wrapped.evt", testevt::Build(wrapped).bytes);

    testevt::File dirty = plain;
    dirty.dirty = true;
    fuzzseeds::WriteSeed(folder / "dirty.evt", testevt::Build(dirty).bytes);
}
