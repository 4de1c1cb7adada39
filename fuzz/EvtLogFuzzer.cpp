// Fuzzes the legacy event log source: the file is the input (in a memory file), opened,
// indexed fully and incrementally, and its first entries read in every column. One event
// source of the seeds ("Source") has a message file, so that messages are formatted with the
// records' strings.

#include "FuzzSandbox.h"
#include "formats/EvtLog.h"
#include "formats/EvtLogEntry.h"
#include "helpers/MachineRegistryWriter.h"
#include "helpers/PeMessageFileWriter.h"
#include "platform/Registry.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

int memoryFile = -1;
std::string memoryPath;
std::string folder;

int Progress(int, unsigned, void*)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    memoryFile = ::memfd_create("evt", MFD_CLOEXEC);
    memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);

    folder = fuzzsandbox::MakeFolder("evt");
    std::filesystem::create_directories(folder + "/Windows/System32");
    using testpe::Message;
    testpe::Image image;
    image.tables = {{0x409, testpe::MessageTable({
                                {0, Message::Unicode(u"None at all\r\n")},
                                {1, Message::Unicode(u"Category %1\r\n")},
                                {1000, Message::Unicode(u"Started %1 with %2.\r\n")},
                                {1001, Message::Unicode(u"%1!-20s!|%2!*.*s!|%64|%99\r\n")},
                                {1002, Message::Unicode(u"%1!d! %2!x! %3!c! %4!08s!%n%t%r%b%0tail\r\n")},
                                {1003, Message::Ansi("Caf\xe9 %1 %% %. %!\r\n")},
                            })}};
    testpe::WriteFile(folder + "/Windows/System32/source.dll", testpe::Build(image));
    testreg::Write(folder + "/machine.reg", {{"SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\Source",
                                              {{"EventMessageFile", "%SystemRoot%\\System32\\source.dll", true},
                                               {"CategoryMessageFile", "%SystemRoot%\\System32\\SOURCE.dll", true}}}});
    ::setenv("VARNEX_MACHINE_REGISTRY", (folder + "/machine.reg").c_str(), 1);
    ::setenv("SystemRoot", (folder + "/Windows").c_str(), 1);
    ResetRegistryStores();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (::ftruncate(memoryFile, 0) != 0 || ::pwrite(memoryFile, data, size, 0) != static_cast<ssize_t>(size))
        return 0;

    EvtLog log;
    log.SetOptionValue(0, "-7");
    log.SetOptionValue(1, size % 2 ? "User Offset from UTC" : "Coordinated Universal Time(UTC)");
    if (log.Open(memoryPath.c_str()))
        return 0;
    log.GetEntryCount();
    log.BuildIndex(false, Progress, nullptr);
    log.BuildIndex(true, Progress, nullptr);

    std::unique_ptr<LogEntry> entry(log.CreateEntry());
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(log.GetIndexSize(), 32));
    for (unsigned i = 0; i <= count; ++i) {
        if (!log.ReadEntry(i, entry.get(), -1))
            continue;
        for (int c = 0; c < 10; ++c) {
            entry->GetColumnText(c);
            entry->GetColumnColor(c);
        }
        for (int c : {0, 1, 2, 7, 8})
            entry->GetColumnHtml(c);
        entry->GetEntryType();
        entry->GetTime();
    }
    return 0;
}
