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

std::string PlacedComponentsText(long processId, const std::vector<std::string>& names)
{
    std::string text = std::to_string(processId) + "\n";
    for (const std::string& name : names) {
        if (!name.empty() && name.find_first_of("\r\n") == std::string::npos)
            text += name + "\n";
    }
    return text;
}

std::optional<std::vector<std::string>> ReadPlacedComponents(const std::string& text, long processId)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            return std::nullopt; // cut short
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty() || lines.front() != std::to_string(processId))
        return std::nullopt;
    std::vector<std::string> names;
    for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
        if (!line->empty())
            names.push_back(*line);
    }
    return names;
}
