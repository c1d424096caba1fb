/*
 * Walks the text once, tracking two flags: whether a quote is open and whether an argument has
 * begun.
 */
#include "platform/os/CommandLine.h"

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (const char c : commandLine) {
        if (c == '"') {
            quoted = !quoted;
            // Lets `""` count as an argument although it adds no character.
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote runs to the end: `a "b c` gives `a` and `b c`.
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}
