// The edit-mask rules: parsing, text with and without saved literals, typing, deleting,
// pasting and validation.
#include "ui/controls/EditMask.h"

#include <gtest/gtest.h>

TEST(EditMask, ByteMaskShowsBlanksAndKeepsTheLiteralInText)
{
    TEditMaskText mask("0000 0000;1;_");
    EXPECT_TRUE(mask.IsMasked());
    EXPECT_TRUE(mask.SaveLiterals());
    EXPECT_EQ(mask.BlankChar(), QLatin1Char('_'));
    EXPECT_EQ(mask.Length(), 9);
    EXPECT_EQ(mask.EditText(), "____ ____");
    EXPECT_EQ(mask.Text(), "         ");
    mask.SetText("0000 0000");
    EXPECT_EQ(mask.Text(), "0000 0000");
    mask.SetText("1010 0101");
    EXPECT_EQ(mask.EditText(), "1010 0101");
    EXPECT_TRUE(mask.Valid());
}

TEST(EditMask, FieldsAndMaskCharacters)
{
    struct Case {
        const char* mask;
        const char* value;
        const char* editText;
        const char* text;
    };
    const Case cases[] = {
        {"0000 0000;0;_", "12345678", "1234 5678", "12345678"}, // literals not saved
        {"00-00;1;*", "12-3", "12-3*", "12-3 "},                // another blank, short value
        {"99:99;1;_", "1 :2 ", "1_:2_", "1 :2 "},              // optional digits may stay blank
        {"\\00;1;_", "05", "05", "05"},                          // an escaped literal 0
        {"00", "4x", "4_", "4 "},                                // defaults: saved, "_"; x refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        TEditMaskText mask(c.mask);
        mask.SetText(c.value);
        EXPECT_EQ(mask.EditText(), c.editText);
        EXPECT_EQ(mask.Text(), c.text);
    }
}

TEST(EditMask, TypingAcceptsOnlyDigitsAndSkipsLiterals)
{
    TEditMaskText mask("0000 0000;1;_");
    EXPECT_EQ(mask.TypeChar(0, 'a'), -1);
    EXPECT_EQ(mask.TypeChar(0, ' '), -1);
    int cursor = 0;
    for (const char c : {'1', '0', '1', '1'})
        cursor = mask.TypeChar(cursor, QLatin1Char(c));
    EXPECT_EQ(cursor, 5); // past the literal blank
    EXPECT_EQ(mask.EditText(), "1011 ____");
    EXPECT_EQ(mask.TypeChar(4, '9'), 6); // typing on the literal goes to the next input position
    EXPECT_EQ(mask.EditText(), "1011 9___");
    EXPECT_EQ(mask.Backspace(5), 3);      // backspace over the literal blanks the digit before it
    EXPECT_EQ(mask.EditText(), "101_ 9___");
    mask.Clear(0, 9);
    EXPECT_EQ(mask.EditText(), "____ ____");
}

TEST(EditMask, ValidationFindsTheFirstBlankRequiredPosition)
{
    TEditMaskText mask("0000 0000;1;_");
    EXPECT_EQ(mask.FirstInvalidPosition(), 0);
    mask.SetText("1234");
    EXPECT_EQ(mask.FirstInvalidPosition(), 5);
    mask.SetText("1234 567");
    EXPECT_EQ(mask.FirstInvalidPosition(), 8);
    mask.SetText("1234 5678");
    EXPECT_EQ(mask.FirstInvalidPosition(), -1);
    TEditMaskText optional("09;1;_");
    optional.SetText("1");
    EXPECT_TRUE(optional.Valid());
}

TEST(EditMask, PasteTypesTheFirstLineFromTheCursor)
{
    TEditMaskText mask("0000 0000;1;_");
    EXPECT_EQ(mask.Paste(0, 0, "1100 0011\r\n9999 9999"), 9);
    EXPECT_EQ(mask.Text(), "1100 0011");
    EXPECT_EQ(mask.Paste(0, 9, "12\r34"), 2); // the selection is blanked first
    EXPECT_EQ(mask.EditText(), "12__ ____");
    EXPECT_EQ(mask.Paste(2, 0, "x7"), 3);     // characters the mask refuses are skipped
    EXPECT_EQ(mask.EditText(), "127_ ____");
}

TEST(EditMask, EmptyMaskIsUnmasked)
{
    TEditMaskText mask("");
    EXPECT_FALSE(mask.IsMasked());
    EXPECT_EQ(mask.Length(), 0);
}
