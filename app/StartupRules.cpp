/*
 * Text work on paths and command line arguments, without touching the file system.
 */
#include "app/StartupRules.h"

std::string StripFileExtension(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    // "/a.b/log" and "/home/.rc" come back unchanged, as their last dot is not past the name's
    // first character; "/a/b.tar.gz" becomes "/a/b.tar".
    if (dot == std::string_view::npos || dot <= nameStart)
        return std::string(path);
    return std::string(path.substr(0, dot));
}

std::string HelpFilePath(std::string_view programPath)
{
    return StripFileExtension(programPath) + ".chm";
}

std::string FileArgument(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments)
        if (!argument.empty() && argument[0] != '-')
            return argument;
    return {};
}
