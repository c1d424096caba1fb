// The bootloader unit's byte text.
#include "platform/rtl/Classes.h"
#include "programmers/QvBootLoad.h"

#include <gtest/gtest.h>

// Checks that StreamToString makes one character of the same code from each byte, so that
// AnsiFromString gives the bytes back, and that a null or empty stream gives empty text.
TEST(StreamToStringTest, EveryByteValueSurvivesTheRoundTrip)
{
    QByteArray bytes;
    for (int value = 0; value < 256; ++value)
        bytes += char(value);
    TMemoryStream stream;
    stream.WriteBuffer(bytes);
    // Read from the start whatever the position.
    const QString text = StreamToString(&stream);
    EXPECT_EQ(text.size(), 256);
    // 0xAA lies above ASCII, where reading the bytes as UTF-8 would not keep the value.
    EXPECT_EQ(text.at(0xAA).unicode(), 0xAA);
    EXPECT_EQ(AnsiFromString(text), bytes);
}

TEST(StreamToStringTest, NoStreamOrAnEmptyOneGivesEmptyText)
{
    EXPECT_EQ(StreamToString(nullptr), QString());
    TMemoryStream empty;
    EXPECT_EQ(StreamToString(&empty), QString());
}
