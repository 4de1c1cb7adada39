// Fuzzes the reader of registry export files (".reg"). The input is a file of the machine
// hive; what it holds is written to a user hive of its own, key by key and value by value,
// and that file must read back the same keys and values.

#include "FuzzSupport.h"

#include "platform/Registry.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::string folder;

// Every key (by path, with its names' case) and its values.
using Hive = std::map<std::string, std::map<std::string, RegistryValue>>;

bool Collect(RegistryStore& store, const std::string& path, Hive& hive)
{
    std::vector<std::string> names;
    auto& values = hive[path];
    if (!store.EnumValues(path, names))
        return false;
    for (const std::string& name : names) {
        RegistryValue value;
        if (!store.GetValue(path, name, value))
            return false;
        values[name] = value;
    }
    if (!store.EnumSubKeys(path, names))
        return false;
    for (const std::string& name : names) {
        // A key of an empty name right below the root has no path of its own.
        if (path.empty() && name.empty())
            return false;
        if (!Collect(store, path.empty() ? name : path + "\\" + name, hive))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = fuzzcheck::ScratchFolder("registry");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input = folder + "/input.reg";
    const std::string output = folder + "/output.reg";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Hive hive;
    {
        RegistryStore store(input, "HKEY_LOCAL_MACHINE", true);
        if (!Collect(store, "", hive))
            return 0;
    }
    ::unlink(output.c_str());
    {
        RegistryStore store(output, "HKEY_CURRENT_USER", false);
        for (const auto& [path, values] : hive) {
            if (!path.empty() && !store.CreateKey(path)) {
                std::fprintf(stderr, "cannot create [%s]\n", path.c_str());
                std::abort();
            }
            for (const auto& [name, value] : values)
                if (!store.SetValue(path, name, value)) {
                    std::fprintf(stderr, "cannot set [%s] \"%s\" of type %u (%zu bytes, %zu of text)\n", path.c_str(),
                                 name.c_str(), unsigned(value.type), value.data.size(), value.text.size());
                    std::abort();
                }
        }
    }
    Hive again;
    RegistryStore store(output, "HKEY_CURRENT_USER", true);
    if (!Collect(store, "", again) || store.HadParseErrors() || again != hive) {
        std::fprintf(stderr, "does not hold: a written registry file reads back unchanged\n");
        std::abort();
    }
    return 0;
}
