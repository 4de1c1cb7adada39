#pragma once
// The registry store: keys named by backslash paths below two roots, each holding typed
// values, kept in files in the text format of registry export files (".reg").
//
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/Varnex/registry.reg (default
// ~/.config/Varnex/registry.reg). Every change is written at once: under a lock file the
// current file is read again, only this change is applied to what it holds, and the result
// replaces the file atomically, so that two running instances never lose each other's values.
// A file that does not parse completely keeps what parses; before such a file is replaced,
// its bytes are kept in "registry.reg.corrupt-N" beside it.
//
// HKEY_LOCAL_MACHINE is read-only, from the export file named by the environment variable
// VARNEX_MACHINE_REGISTRY (absent: an empty hive), so that keys exported on another machine
// can be brought over.
//
// Key and value names compare without regard to ASCII letter case and keep the case they
// were made with. Texts are UTF-8. A key path "A\\B" names the key B below a key with an
// empty name below A. Keys nest at most 512 levels, as in the original registry; a deeper key
// in a file is a part that does not parse. Opening a key for reading never creates it.

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

enum class RegistryHive { CurrentUser, LocalMachine };
inline constexpr RegistryHive HKEY_CURRENT_USER = RegistryHive::CurrentUser;
inline constexpr RegistryHive HKEY_LOCAL_MACHINE = RegistryHive::LocalMachine;

struct RegistryValue {
    DWORD type = REG_NONE;
    // REG_SZ and REG_EXPAND_SZ (kept unexpanded).
    std::string text;
    // REG_DWORD.
    DWORD number = 0;
    // REG_BINARY, and the raw bytes of every other type (as found in an imported file).
    std::vector<std::uint8_t> data;

    static RegistryValue String(std::string_view text, DWORD type = REG_SZ);
    static RegistryValue Dword(DWORD number);
    static RegistryValue Binary(std::vector<std::uint8_t> bytes, DWORD type = REG_BINARY);

    bool operator==(const RegistryValue&) const = default;
};

// One hive and the file that keeps it.
class RegistryStore {
public:
    // filePath empty: a hive in memory only. rootName is the root key's name in the file
    // ("HKEY_CURRENT_USER"); keys under other roots in the file are left out.
    RegistryStore(std::string filePath, std::string rootName, bool readOnly);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // The process-wide store of a hive, made on first use from the environment.
    static std::shared_ptr<RegistryStore> ForHive(RegistryHive hive);
    // The file of the current user's hive as the environment names it now.
    static std::string DefaultUserFilePath();

    const std::string& GetFilePath() const;
    bool IsReadOnly() const;

    bool KeyExists(std::string_view path);
    // Makes the key and every missing key above it.
    bool CreateKey(std::string_view path);
    // Deletes the key with everything below it; false when it does not exist (the root
    // cannot be deleted).
    bool DeleteKey(std::string_view path);
    bool GetValue(std::string_view path, std::string_view name, RegistryValue& value);
    // createKey: make the key when it is missing; otherwise a missing key fails.
    bool SetValue(std::string_view path, std::string_view name, const RegistryValue& value, bool createKey = false);
    bool DeleteValue(std::string_view path, std::string_view name);
    bool EnumSubKeys(std::string_view path, std::vector<std::string>& names);
    bool EnumValues(std::string_view path, std::vector<std::string>& names);

    // Whether the file as last read held parts that did not parse.
    bool HadParseErrors();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Forgets the process-wide stores, so that the next use reads the environment
// (XDG_CONFIG_HOME, VARNEX_MACHINE_REGISTRY) and the files again. For tests.
void ResetRegistryStores();

// An open key: a hive (or a store) and a path, opened for reading or for writing.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens an existing key; an empty path is the root. Never creates anything.
    static RegistryKey Open(RegistryHive hive, std::string_view path, bool write = false);
    static RegistryKey Open(std::shared_ptr<RegistryStore> store, std::string_view path, bool write = false);
    // Opens the key for writing, making it and the keys above it when missing.
    static RegistryKey Create(RegistryHive hive, std::string_view path);
    static RegistryKey Create(std::shared_ptr<RegistryStore> store, std::string_view path);

    bool IsOpen() const { return store_ != nullptr; }
    explicit operator bool() const { return IsOpen(); }
    const std::string& GetPath() const { return path_; }
    bool IsWritable() const { return write_; }

    // path relative to this key; empty: this key again.
    RegistryKey OpenSubKey(std::string_view path, bool write = false) const;
    RegistryKey CreateSubKey(std::string_view path) const;

    // The empty name is the key's default value.
    bool QueryValue(std::string_view name, RegistryValue& value) const;
    // REG_SZ or REG_EXPAND_SZ (unexpanded).
    bool QueryString(std::string_view name, std::string& text) const;
    bool QueryDword(std::string_view name, DWORD& number) const;
    bool QueryBinary(std::string_view name, std::vector<std::uint8_t>& data) const;

    bool SetValue(std::string_view name, const RegistryValue& value) const;
    bool SetString(std::string_view name, std::string_view text, DWORD type = REG_SZ) const;
    bool SetDword(std::string_view name, DWORD number) const;
    bool SetBinary(std::string_view name, const std::vector<std::uint8_t>& data) const;
    bool DeleteValue(std::string_view name) const;
    // Deletes the subkey and everything below it.
    bool DeleteSubKey(std::string_view path) const;

    std::vector<std::string> EnumSubKeys() const;
    std::vector<std::string> EnumValues() const;

private:
    RegistryKey(std::shared_ptr<RegistryStore> store, std::string path, bool write)
        : store_(std::move(store)), path_(std::move(path)), write_(write)
    {
    }
    std::string SubPath(std::string_view sub) const;

    std::shared_ptr<RegistryStore> store_;
    std::string path_;
    bool write_ = false;
};
