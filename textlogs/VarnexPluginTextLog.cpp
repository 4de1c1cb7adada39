/*
 * Offers each profile as a source type whose number is its index in profiles_, and registers the
 * makers of this plug-in and of the regular-expression log.
 */
#include "textlogs/VarnexPluginTextLog.h"

#include "formats/BuiltinPlugins.h"
#include "textlogs/FieldLog.h"
#include "textlogs/RegExLog.h"

#include <memory>
#include <new>

const TextLogProfile* VarnexPluginTextLog::Profile(int t) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index. The pointer holds
    // only until profiles_ changes.
    return t >= 0 && static_cast<std::size_t>(t) < profiles_.size() ? &profiles_[static_cast<std::size_t>(t)] : nullptr;
}

const char* VarnexPluginTextLog::GetTypeName(int t)
{
    const TextLogProfile* profile = Profile(t);
    return profile ? profile->logSourceName.c_str() : "";
}

const char* VarnexPluginTextLog::GetTypeExtension(int t)
{
    const TextLogProfile* profile = Profile(t);
    return profile ? profile->extension.c_str() : "";
}

LogSource* VarnexPluginTextLog::CreateSource(int t)
{
    const TextLogProfile* profile = Profile(t);
    // Null for a type out of range, or when there is no memory for the object.
    return profile ? new (std::nothrow) FieldLog(*profile) : nullptr;
}

void VarnexPluginTextLog::DestroySource(LogSource* source)
{
    delete source;
}

void RegisterTextLogPlugins()
{
    SetBuiltinPluginHooks({
        [] { return std::unique_ptr<VarnexPlugin>(std::make_unique<VarnexPluginTextLog>()); },
        []() -> LogSource* { return new (std::nothrow) regexlog::RegExLog; },
    });
}
