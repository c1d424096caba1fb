/*
 * Finds the home folder first and then the documents folder, which is taken from the user's
 * user-dirs.dirs when that names an absolute path. WithSlash and the literals end each result with
 * "/", so file names can be appended directly.
 */
#include "platform/rtl/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string WithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

} // namespace

std::string UserHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return WithSlash(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return WithSlash(entry->pw_dir);
    return "/";
}

std::string UserDocumentsFolder()
{
    const std::string home = UserHomeFolder();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored. When the file cannot be opened, the loop below reads
    // nothing and the default at the end applies.
    const std::string configFolder = config && *config == '/' ? WithSlash(config) : home + ".config/";
    std::ifstream dirs(configFolder + "user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string line;
    std::string found;
    while (std::getline(dirs, line)) {
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
            continue;
        std::string value = line.substr(at + key.size());
        value.erase(value.find_last_not_of(" \t\r") + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // home already ends with "/", so "$HOME/Docs" drops six characters and adds "Docs", while
        // a bare "$HOME" drops five and adds nothing.
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            value = home + value.substr(value.size() > 5 ? 6 : 5);
        if (!value.empty() && value.front() == '/')
            found = WithSlash(value);
    }
    return found.empty() ? home + "Documents/" : found;
}
