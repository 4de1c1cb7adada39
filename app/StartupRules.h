#pragma once
// The decisions of the program's start-up, as plain functions: the display check, the
// settings read as Yes/No, the stored layout's version, the offer of file associations and
// the paths made from the program's own path.

#include <string>
#include <string_view>
#include <vector>

// The lowest colour depth (bits per pixel) the program works with.
constexpr int kMinimumColourDepth = 16;
// The layout version of the stored frame state; an older one is cleared at start.
constexpr int kLayoutVersion = 0x20120612;
// The layout version assumed when none is stored.
constexpr int kLayoutVersionMissing = 0x19710817;

inline bool DisplayDepthSufficient(int bitsPerPixel)
{
    return bitsPerPixel >= kMinimumColourDepth;
}

// Whether the stored frame layout must be cleared before it is restored.
inline bool StoredLayoutOutdated(int storedVersion)
{
    return storedVersion < kLayoutVersion;
}

// Whether start-up offers the file associations: only when started without any argument and
// the registry says new file types exist.
inline bool OfferFileAssociations(int argumentCount, bool newFileTypes)
{
    return argumentCount == 0 && newFileTypes;
}

// The file named on the command line: the first argument that is no option. An argument that
// begins with "-" is an option; the program knows none and passes over them. "" when none is
// left.
std::string FileArgument(const std::vector<std::string>& arguments);

// The help file beside the program: its path with the file name's extension replaced by
// ".chm" (appended when the name has none; dots in folder names are left alone).
std::string HelpFilePath(std::string_view programPath);

// The path without its file name's extension: the default name of a saved selection. Dots in
// folder names, and a leading dot of a hidden file's name, are not taken for an extension.
std::string StripFileExtension(std::string_view path);
