#include "formats/EventLogPlugins.h"

#include "formats/BinaryFile.h"
#include "formats/EventLogSource.h"
#include "formats/EvtLog.h"

#include <new>

int VarnexPluginWEL::GetTypeCount()
{
    const int names = static_cast<int>(EnumEventLogNames().size());
    return IsWindowsVistaOrLater() ? names + 1 : names;
}

int VarnexPluginWEL::GetTypeKind(int t)
{
    return IsWindowsVistaOrLater() && t == 0 ? TypeKindFile : TypeKindNamed;
}

const char* VarnexPluginWEL::GetTypeExtension(int t)
{
    const bool newer = IsWindowsVistaOrLater();
    if (newer && t == 0)
        return "evtx";
    const std::vector<std::string>& names = EnumEventLogNames();
    const int entry = newer ? t - 1 : t;
    return entry >= 0 && static_cast<std::size_t>(entry) < names.size() ? names[entry].c_str() : "";
}

LogSource* VarnexPluginWEL::CreateSource(int t)
{
    return new (std::nothrow) EventLogSource(t);
}

LogSource* VarnexPluginEvtLog::CreateSource(int t)
{
    return new (std::nothrow) EvtLog(t);
}

LogSource* VarnexPluginBinary::CreateSource(int t)
{
    return new (std::nothrow) BinaryFile;
}
