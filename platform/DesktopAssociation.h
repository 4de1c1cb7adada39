#pragma once
// File associations the way a Linux desktop reads them (freedesktop.org): for each associated
// extension a shared-MIME-info package that gives the extension a type of its own
// ("application/x-varnex-<extension>", a subclass of whatever type the system already gives
// the extension), the program as that type's default application in mimeapps.list, and one
// desktop entry for the program that lists the types it opens. Packages and the desktop entry
// go under $XDG_DATA_HOME, mimeapps.list under $XDG_CONFIG_HOME; every file is written
// atomically. Reading an association only reads.

#include <string>
#include <string_view>

namespace platform {

// The desktop entry's file name.
inline constexpr std::string_view kDesktopFileId = "varnex.desktop";

// The type the program registers for an extension (letter case does not count).
std::string AssociationMimeType(std::string_view extension);

// The command line that opens a file with the program at programPath: the path in double
// quotes, a blank and the file's field code.
std::string DesktopExecCommand(const std::string& programPath);

// The command line of the default application of the extension's type, or "" when the type
// has none (or it cannot be read). Creates and writes nothing.
std::string ReadAssociatedCommand(std::string_view extension);

// Registers the extension: its package with the description, the program's desktop entry
// with the type added, and the program as the type's default application. False when a
// file could not be written.
bool RegisterExtension(std::string_view extension, std::string_view description, const std::string& programPath);

// Lets the desktop rebuild its caches: runs update-mime-database and update-desktop-database
// when they are installed (their absence is no error).
void NotifyAssociationsChanged();

} // namespace platform
