/*
 * Builds the log's path in two passes: the first puts the program folder in place of the macro,
 * the second turns backslashes into slashes and drops a slash that follows another.
 */
#include "update/UpdateLogPath.h"

#include <cctype>

namespace {

bool StartsWithAppMacro(const std::string& text, size_t at)
{
    static const std::string macro = "{app}";
    // The caller keeps at below the text's size, so this subtraction cannot wrap.
    if (text.size() - at < macro.size())
        return false;
    for (size_t i = 0; i < macro.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != macro[i])
            return false;
    }
    return true;
}

} // namespace

std::string UpdateLogFilePath(const std::string& name, const std::string& documentsFolder, const std::string& programFolder)
{
    std::string expanded;
    bool macro = false;
    for (size_t at = 0; at < name.size();) {
        if (StartsWithAppMacro(name, at)) {
            expanded += programFolder;
            macro = true;
            at += 5;
        } else {
            expanded += name[at++];
        }
    }
    if (!macro && name.find_first_of("\\/:") == std::string::npos)
        expanded = documentsFolder + name;
    std::string result;
    for (char c : expanded) {
        if (c == '\\')
            c = '/';
        if (c == '/' && !result.empty() && result.back() == '/')
            continue;
        result += c;
    }
    return result;
}
