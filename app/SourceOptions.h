#pragma once
// The options of each source type, kept in "Sources\<type name>\Options" (one string value
// per option, named as the source names the option) and applied to every new source of the
// type before it is opened.

#include <string>

class LogSource;

// The settings section of the type's options.
std::string SourceOptionsSection(const char* typeName);

// Gives each option of the source its stored value, or its own current value when none is
// stored. Types that share a type name share their options.
void LoadSourceOptions(LogSource* source);
