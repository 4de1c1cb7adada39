#pragma once
// Storage for texts that sources and plug-ins hand out as const char*.
//
// The UI thread, the index thread and the filter agents call one source at the same time,
// so a text built for one caller must not live where another thread's call can overwrite it
// while the first caller copies it. ReturnText keeps the text in storage of the calling
// thread; it stays valid until that thread has made a few more such calls (a small ring, so
// that a caller holding two texts at once, such as a name and its value, is safe too).

#include <string>
#include <string_view>

const char* ReturnText(std::string_view text);
const char* ReturnText(std::string&& text);
