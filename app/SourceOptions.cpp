/*
 * Names the settings section of a source type and copies the stored texts into a source option by
 * option, with the option's present text as the default of each lookup.
 */
#include "app/SourceOptions.h"

#include "core/LogSource.h"
#include "platform/Profile.h"

std::string SourceOptionsSection(const char* typeName)
{
    // Type name "Demo" gives "Sources\Demo\Options"; a null name counts as empty text.
    return std::string("Sources\\") + (typeName ? typeName : "") + "\\Options";
}

void LoadSourceOptions(LogSource* source)
{
    if (!source)
        return;
    const int count = source->GetOptionCount();
    if (count <= 0)
        return;
    const std::string section = SourceOptionsSection(source->GetTypeName());
    for (int i = 0; i < count; ++i) {
        // Copied at once: the source's returned texts live only until its next call.
        const char* name = source->GetOptionName(i);
        const std::string optionName = name ? name : "";
        const char* current = source->GetOptionValue(i);
        const std::string value = GetProfileString(section, optionName, current ? current : "");
        source->SetOptionValue(i, value.c_str());
    }
}
