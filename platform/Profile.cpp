/*
 * Reads and writes typed settings in the current user's registry store. The functions for each
 * type go through QueryProfileValue or WriteProfileValue, which build the key path from the
 * section on each call and keep nothing between calls. A getter checks the stored type and
 * converts none: a value of another type is treated like a missing one.
 */
#include "platform/Profile.h"

#include "platform/Registry.h"

namespace {

bool QueryProfileValue(std::string_view section, std::string_view entry, RegistryValue& value)
{
    return RegistryStore::ForHive(HKEY_CURRENT_USER)->GetValue(GetProfileKeyPath(section), entry, value);
}

bool WriteProfileValue(std::string_view section, std::string_view entry, const RegistryValue& value)
{
    return RegistryStore::ForHive(HKEY_CURRENT_USER)->SetValue(GetProfileKeyPath(section), entry, value, true);
}

} // namespace

std::string GetProfileKeyPath(std::string_view section)
{
    std::string path = "Software\\";
    path += ProfileRegistryKey;
    path += '\\';
    path += ProfileAppName;
    // Without a section the path is the application's own key, with no trailing backslash.
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}

std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view defaultValue)
{
    RegistryValue value;
    if (QueryProfileValue(section, entry, value) && (value.type == REG_SZ || value.type == REG_EXPAND_SZ))
        return value.text;
    return std::string(defaultValue);
}

bool GetProfileFlag(std::string_view section, std::string_view entry, bool defaultValue)
{
    // The default travels as text through the same test. A stored text that doesn't start with Y,
    // even an empty one, therefore gives false and not the default.
    return SettingIsYes(GetProfileString(section, entry, defaultValue ? "Y" : "N"));
}

bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    return WriteProfileValue(section, entry, RegistryValue::String(value));
}

int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue)
{
    RegistryValue value;
    if (QueryProfileValue(section, entry, value) && value.type == REG_DWORD)
        return static_cast<int>(value.number);
    return defaultValue;
}

bool WriteProfileInt(std::string_view section, std::string_view entry, int value)
{
    // Negative values survive the round trip: -1 is stored as 0xFFFFFFFF, and the cast in
    // GetProfileInt gives -1 again.
    return WriteProfileValue(section, entry, RegistryValue::Dword(static_cast<DWORD>(value)));
}

bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<std::uint8_t>& data)
{
    RegistryValue value;
    if (!QueryProfileValue(section, entry, value) || value.type != REG_BINARY)
        return false;
    // Reached only after both checks, so data keeps its content on failure.
    data = std::move(value.data);
    return true;
}

bool WriteProfileBinary(std::string_view section, std::string_view entry, const std::vector<std::uint8_t>& data)
{
    return WriteProfileValue(section, entry, RegistryValue::Binary(data));
}
