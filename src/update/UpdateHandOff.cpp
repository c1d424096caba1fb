#include "update/UpdateHandOff.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string EncodeHandOffText(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '"' || byte < 0x20 || byte == 0x7F) {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string DecodeHandOffText(const std::string& argument)
{
    std::string text;
    for (std::string::size_type i = 0; i < argument.size(); ++i) {
        if (argument[i] == '%' && i + 2 < argument.size() && HexValue(argument[i + 1]) >= 0 && HexValue(argument[i + 2]) >= 0) {
            text += char(HexValue(argument[i + 1]) * 16 + HexValue(argument[i + 2]));
            i += 2;
        } else {
            text += argument[i];
        }
    }
    return text;
}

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

std::string PlacedComponentsText(long processId, const std::vector<TPlacedComponent>& components)
{
    std::string text = std::to_string(processId) + "\n";
    for (const TPlacedComponent& component : components) {
        if (!component.Name.empty() && component.Name.find_first_of("\r\n") == std::string::npos)
            text += std::to_string(component.Device) + " " + std::to_string(component.Inode) + " " + component.Name + "\n";
    }
    return text;
}

namespace {

// A decimal number of the whole text.
std::optional<unsigned long long> Number(const std::string& text)
{
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return std::stoull(text);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::vector<TPlacedComponent>> ReadPlacedComponents(const std::string& text, long processId)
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
    std::vector<TPlacedComponent> components;
    for (auto line = lines.begin() + 1; line != lines.end(); ++line) {
        const std::string::size_type first = line->find(' ');
        const std::string::size_type second = first == std::string::npos ? first : line->find(' ', first + 1);
        if (second == std::string::npos || second + 1 >= line->size())
            return std::nullopt;
        const std::optional<unsigned long long> device = Number(line->substr(0, first));
        const std::optional<unsigned long long> inode = Number(line->substr(first + 1, second - first - 1));
        if (!device || !inode)
            return std::nullopt;
        components.push_back({line->substr(second + 1), *device, *inode});
    }
    return components;
}
