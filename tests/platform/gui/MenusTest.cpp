// The menu unit's caption helpers.
#include "platform/gui/Menus.h"

#include <gtest/gtest.h>

TEST(StripHotkey, DropsEveryAmpersandAndKeepsTheCharacterAfterIt)
{
    struct Case {
        const char* Caption;
        const char* Shown;
    };
    const Case cases[] = {{"&File", "File"}, {"A&&B", "A&B"}, {"Save &As", "Save As"},
                          {"AB&", "AB"},     {"&&&x", "&x"},  {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(StripHotkey(QString::fromUtf8(c.Caption)), QString::fromUtf8(c.Shown)) << c.Caption;
}
