#pragma once
// The application's settings: values in the current user's registry store under
// "Software\Brackwell\Varnex\<section>". A section may name subkeys with backslashes
// ("Sources\Text File\Options"). Texts are UTF-8. Reading never creates a key.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The key of the maker and the application's name under "Software".
inline constexpr std::string_view ProfileRegistryKey = "Brackwell";
inline constexpr std::string_view ProfileAppName = "Varnex";

// "Software\Brackwell\Varnex\" followed by section: the key path of a section in the
// current user's hive, for code that works on the keys themselves.
std::string GetProfileKeyPath(std::string_view section);

// A REG_SZ or REG_EXPAND_SZ value, else defaultValue.
std::string GetProfileString(std::string_view section, std::string_view entry, std::string_view defaultValue = {});
bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);
// A Yes/No setting's text: on when its first character is 'Y' or 'y' ("Y", "Yes").
inline bool SettingIsYes(std::string_view text)
{
    return !text.empty() && (text[0] == 'Y' || text[0] == 'y');
}
// A Yes/No setting read as SettingIsYes reads it; defaultValue when there is none.
bool GetProfileFlag(std::string_view section, std::string_view entry, bool defaultValue);
// A REG_DWORD value, else defaultValue.
int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue);
bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
// A REG_BINARY value; false (data untouched) when there is none.
bool GetProfileBinary(std::string_view section, std::string_view entry, std::vector<std::uint8_t>& data);
bool WriteProfileBinary(std::string_view section, std::string_view entry, const std::vector<std::uint8_t>& data);
