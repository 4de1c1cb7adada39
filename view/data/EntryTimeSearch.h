#pragma once
// The first entry of a source that does not precede a (time, sequence) key: entries are taken
// as ordered by time and, within one time, by sequence (both compared unsigned). Reads through
// one entry of the source's own, given back at the end.

#include "core/LogSource.h"

// The entry number, or the entry count when every entry precedes the key.
unsigned FindFirstEntryAtOrAfter(LogSource& source, EntryTime time, unsigned sequence);
