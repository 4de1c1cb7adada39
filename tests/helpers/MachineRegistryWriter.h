#pragma once
// Writes a machine hive in the text format of registry export files, for the registry store
// to read through VARNEX_MACHINE_REGISTRY.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace testreg {

// A value line: "name"="text" (REG_SZ) or "name"=hex(2):... (REG_EXPAND_SZ, UTF-16LE with NUL).
// The name "@" is the key's default value.
struct Value {
    std::string name;
    std::string text;
    bool expand = false;
};

struct Key {
    std::string path; // below HKEY_LOCAL_MACHINE
    std::vector<Value> values;
};

inline std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// ASCII texts only: each byte becomes one UTF-16 unit.
inline std::string ExpandHex(const std::string& text)
{
    std::string out = "hex(2):";
    char buffer[8];
    for (unsigned char c : text) {
        std::snprintf(buffer, sizeof buffer, "%02x,00,", c);
        out += buffer;
    }
    return out + "00,00";
}

inline void Write(const std::string& path, const std::vector<Key>& keys)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    for (const Key& k : keys) {
        text += "[HKEY_LOCAL_MACHINE\\" + k.path + "]\r\n";
        for (const Value& v : k.values) {
            text += v.name == "@" ? std::string("@") : Quoted(v.name);
            text += "=";
            text += v.expand ? ExpandHex(v.text) : Quoted(v.text);
            text += "\r\n";
        }
        text += "\r\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace testreg
