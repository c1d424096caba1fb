// The Qt-free command-line splitter the updater program uses; Process.h's QString wrapper
// is checked with the update engine's command lines.
#include "platform/os/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsLikeWindowsAndPassesMultiByteCharactersWhole)
{
    const struct {
        std::string Line;
        std::vector<std::string> Expected;
    } cases[] = {
        {"  a \t b  ", {"a", "b"}},
        {"\"/opt/two words/x\" \"\" y", {"/opt/two words/x", "", "y"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"open", {"open"}},
        {"Postęp \"bieżącego pliku\"", {"Postęp", "bieżącego pliku"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.Line), c.Expected) << c.Line;
}

} // namespace
