/*
 * Answers queries about the text-based log formats by type number and makes the matching log
 * source. Names, kinds and extensions come from one table row, while Probe and CreateSource test
 * the number themselves, so the row order and those tests must change together. A source made by
 * CreateSource goes back through DestroySource.
 */
#include "formats/VarnexPluginTxt.h"

#include "core/MmioFile.h"
#include "formats/BuiltinPlugins.h"
#include "formats/CsvLog.h"
#include "formats/TsvLog.h"
#include "formats/TxtLog.h"
#include "formats/W3CDirectives.h"
#include "formats/W3CExtendedLog.h"

#include <new>

namespace {

struct TypeInfo {
    int kind;
    const char* name;
    const char* pluralName;
    const char* extension;
};

constexpr int kTypes = 6;
const TypeInfo kTypeTable[kTypes] = {
    {TypeKindFile, "Text File", "Text Files", "txt"},
    {TypeKindFile, "Comma Separated Values File", "Comma Separated Values Files", "csv"},
    {TypeKindFile, "Tab Separated Values File", "Tab Separated Values Files", "tsv"},
    {TypeKindFile, "Text Log", "Text Log Files", "log"},
    {TypeKindFile, "Extended Log Format File", "Extended Log Format File", "log"},
    {TypeKindFileWithProfile, "Regular Expression Parsed Log", "Regular Expression Parsed Logs", "log"},
};

const TypeInfo* Type(int t)
{
    // An unknown number gives null, which the callers turn into an empty text or TypeKindFile.
    return t >= 0 && t < kTypes ? &kTypeTable[t] : nullptr;
}

} // namespace

int ProbeW3CExtendedLog(const char* path)
{
    MmioFile reader;
    if (!path || !reader.Open(path))
        return 0;
    std::uint64_t dataOffset = 0;
    std::vector<std::string> fields;
    // A fixed '\n' serves files with "\r\n" line ends too, since the directive reader drops
    // carriage returns from names and texts.
    if (!ReadW3CDirectives(reader, '\n', dataOffset, fields, nullptr))
        return -1;
    // Names are counted, not directives: "#Fields: date time c-ip" holds 3 and answers 0, one more
    // name makes it 1.
    return fields.size() < 4 ? 0 : 1;
}

int VarnexPluginTxt::GetTypeKind(int t)
{
    const TypeInfo* type = Type(t);
    return type ? type->kind : TypeKindFile;
}

int VarnexPluginTxt::Probe(int t, const char* path)
{
    return t == 4 ? ProbeW3CExtendedLog(path) : 0;
}

const char* VarnexPluginTxt::GetTypePluralName(int t)
{
    const TypeInfo* type = Type(t);
    return type ? type->pluralName : "";
}

const char* VarnexPluginTxt::GetTypeName(int t)
{
    const TypeInfo* type = Type(t);
    return type ? type->name : "";
}

const char* VarnexPluginTxt::GetTypeExtension(int t)
{
    const TypeInfo* type = Type(t);
    return type ? type->extension : "";
}

LogSource* VarnexPluginTxt::CreateSource(int t)
{
    switch (t) {
    case 0:
    case 3:
        return new (std::nothrow) TxtLog;
    case 1:
        return new (std::nothrow) CsvLog;
    case 2:
        return new (std::nothrow) TsvLog;
    case 4:
        return new (std::nothrow) W3CExtendedLog;
    case 5:
        // Made by the folder that holds it, when the program joined it at start-up.
        if (const auto& make = GetBuiltinPluginHooks().makeRegExLog)
            return make();
        return nullptr;
    default:
        return nullptr;
    }
}

void VarnexPluginTxt::DestroySource(LogSource* source)
{
    // Sources from the makeRegExLog hook end here as well, so the hook must return an object that
    // a plain delete can free.
    delete source;
}
