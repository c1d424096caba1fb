#include "update/UpdateHandOff.h"

std::vector<std::string> SplitUpdateComponents(const std::vector<std::string>& arguments)
{
    std::vector<std::string> names;
    for (const std::string& argument : arguments) {
        std::string current;
        for (const char c : argument + ",") {
            if (c == ' ' || c == ',' || c == ';' || c == '\t') {
                if (!current.empty())
                    names.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
    }
    return names;
}
