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

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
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
    const std::string configFolder = config && *config == '/' ? WithSlash(config) : home + ".config/";
    std::ifstream dirs(configFolder + "user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string line;
    std::string found;
    while (std::getline(dirs, line)) {
        line = Trim(line);
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
            value = home + value.substr(value.size() > 5 ? 6 : 5);
        if (!value.empty() && value.front() == '/')
            found = WithSlash(value);
    }
    return found.empty() ? home + "Documents/" : found;
}
