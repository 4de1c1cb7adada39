#pragma once
// One context field of a vendor log (defined by an Add Context line) with its cache of string
// values, and the string caches of the source.

#include "core/LruCache.h"

#include <cstdint>
#include <memory>
#include <string>

// Strings of the log by the file offset they were found under. Flat, so that a read that puts
// a new string into a full cache costs no allocation and few cache lines.
class StringCache : public FlatLruCache<std::string> {
public:
    static constexpr std::uint32_t kCapacity = 27594;
    StringCache() : FlatLruCache(kCapacity) {}
};

struct QORVContextField {
    std::string name = "[Context ?]";
    // 0 int32, 1 uint32, 2 int64, 3 uint64, 4 pointer, 5 string, 6 uuid.
    std::uint8_t type = 5;
    std::string label;
    std::string format;

    // Made on the first value put: a log may define up to 256 fields, most without strings.
    StringCache& Values()
    {
        if (!valueCache)
            valueCache = std::make_unique<StringCache>();
        return *valueCache;
    }
    std::size_t CachedValues() const { return valueCache ? valueCache->Size() : 0; }

    std::unique_ptr<StringCache> valueCache;
};

// "int32(0)" ... "uuid(6)", "Unknown" for other codes.
const char* ContextTypeText(std::uint8_t type);
