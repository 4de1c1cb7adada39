#pragma once
// Paths of the original platform (message file names from an exported machine registry) on
// this machine.

#include <string>
#include <string_view>

// Replaces each %NAME% by the value of the environment variable NAME of this process (the
// exact name first, else a name that differs only in ASCII letter case, since the original
// platform ignores case there). A reference to a variable that is not set stays as it is, and
// so does a lone "%".
std::string ExpandEnvironmentStrings(std::string_view text);

// Maps a path of the original platform to a file of this machine: "\" and "/" both separate
// components, and each component is matched against the real directory entries, the exact
// name first, else without regard to ASCII letter case (the first such name in byte order).
// A bare file name (no folder) is looked for in "%SystemRoot%\System32" and then in
// "%SystemRoot%", the system folders the platform's loader searches, when SystemRoot is set.
// Components that match nothing are kept as they are, so the file then does not open.
std::string MapWindowsPath(std::string_view path);
