/*
 * Translates a stored column, given by name, index or both, into an index of the source at hand.
 * The constructor takes a snapshot of the source's column names, and Resolve looks names up in it.
 * The source is not owned and must outlive the map; columns it changes later are not seen in the
 * snapshot.
 */
#include "formats/ColumnMap.h"

#include "core/LogSource.h"

#include <cstring>
#include <iterator>

namespace {

// The vendor's sources give their columns these names, in this order.
constexpr const char* VendorColumnNames[] = {
    "Message",      "Thread",       "Time",         "Topic",        "File",
    "Level",        "Subsystem",    "Ctx Attrib 1", "Ctx Attrib 2", "Ctx Attrib 3",
    "Ctx Attrib 4", "Ctx Attrib 5", "Ctx Attrib 6", "Ctx Attrib 7", "Ctx Attrib 8",
};
constexpr int VendorColumnCount = static_cast<int>(std::size(VendorColumnNames));

std::string ColumnName(LogSource* source, int i)
{
    const char* name = source->GetColumnName(i);
    return name ? name : "";
}

bool IsVendorSource(LogSource* source)
{
    const char* type = source->GetTypeName();
    return type && (std::strcmp(type, "QORV.qorvlog") == 0 || std::strcmp(type, "QORV.Rarivi") == 0);
}

} // namespace

ColumnMap::ColumnMap(LogSource* source) : source_(source)
{
    const int count = source_->GetColumnCount();
    for (int i = 0; i < count; ++i)
        columns_.emplace(ColumnName(source_, i), i);
}

int ColumnMap::Resolve(std::string& name, int index)
{
    // In a vendor source, index 7 becomes "Ctx Attrib 1" and index 20 becomes "[UNKNOWN 20]".
    if (name.empty() && index >= 0) {
        const bool vendor = IsVendorSource(source_);
        const int named = vendor ? VendorColumnCount : source_->GetColumnCount();
        if (index < named)
            name = vendor ? VendorColumnNames[index] : ColumnName(source_, index);
        else
            name = "[UNKNOWN " + std::to_string(index) + "]";
    }
    // The name wins over the index: index 3 of a vendor source is named "Topic", and if this
    // source has "Topic" at 5, the answer is 5.
    if (auto it = columns_.find(name); it != columns_.end())
        return it->second;
    // The index is answered unchecked, so it can lie past the source's last column.
    if (index >= 0)
        return index;
    const int message = source_->GetMessageColumn();
    // Without a valid message column the name stays as it was, and the source's answer is still
    // returned, negative or not.
    if (message >= 0 && message < source_->GetColumnCount())
        name = ColumnName(source_, message);
    return message;
}
