// When the streams of a missing log may go: a table over a made-up file tree of two devices.

#include "platform/StreamOwnerRule.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

namespace {

using platform::IsLogGoneForGood;
using platform::PathLookup;

TEST(StreamOwnerRule, OnlyALogMissingOnItsOwnDeviceIsGone)
{
    // Device 1 is the root file system; /mnt/usb is an empty mount point of it while device 2
    // is not mounted; /net/share answers EACCES; /srv/logs/file is a file, not a folder.
    const std::map<std::string, PathLookup> tree = {
        {"/", {0, 1}},    {"/home", {0, 1}},     {"/home/me", {0, 1}},       {"/home/me/kept.log", {0, 1}},
        {"/mnt", {0, 1}}, {"/mnt/usb", {0, 1}},  {"/net", {0, 1}},           {"/net/share", {EACCES, 0}},
        {"/srv", {0, 3}}, {"/srv/logs", {0, 3}}, {"/srv/logs/file", {0, 3}},
    };
    auto lookup = [&](const std::string& path) {
        const auto it = tree.find(path);
        return it != tree.end() ? it->second : PathLookup{ENOENT, 0};
    };
    struct Case {
        const char* log;
        std::uint64_t device;
        bool gone;
    };
    const Case cases[] = {
        {"/home/me/deleted.log", 1, true},   {"/home/me/gone/folder/too.log", 1, true},
        {"/home/me/kept.log", 1, false},     {"/mnt/usb/logs/app.log", 2, false},
        {"/mnt/usb/logs/app.log", 1, true},  {"/net/share/app.log", 1, false},
        {"/srv/logs/file/app.log", 3, true}, {"/srv/logs/app.log", 1, false},
        {"relative.log", 1, false},          {"", 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLogGoneForGood(c.log, c.device, lookup), c.gone) << c.log << " on " << c.device;

    // A lookup that fails for another reason than a missing path keeps the streams.
    auto failing = [](const std::string& path) { return path == "/" ? PathLookup{0, 1} : PathLookup{EIO, 0}; };
    EXPECT_FALSE(IsLogGoneForGood("/data/app.log", 1, failing));
}

} // namespace
