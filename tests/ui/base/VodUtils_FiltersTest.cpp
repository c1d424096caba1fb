// Filter expressions and date recognition.
#include "ui/base/VodUtils.h"

#include <gtest/gtest.h>

namespace {

// Runs a test with day-month-year dates, "/" and ":" as separators and "," as the thousand
// separator, restoring the settings afterwards.
class VodUtilsFiltersTest : public ::testing::Test {
protected:
    // FormatSettings is shared by the whole program, so it is saved before the first change. The
    // separators are set explicitly because the expected results depend on them and the defaults
    // may follow the locale.
    void SetUp() override
    {
        FSaved = FormatSettings;
        FormatSettings.ShortDateFormat = "dd/mm/yyyy";
        FormatSettings.DateSeparator = u'/';
        FormatSettings.TimeSeparator = u':';
        FormatSettings.ThousandSeparator = u',';
        FormatSettings.DecimalSeparator = u'.';
    }
    // Runs after a failed check as well, so a test may change the settings halfway without
    // affecting the next one.
    void TearDown() override { FormatSettings = FSaved; }

    TFormatSettings FSaved;
};

TEST_F(VodUtilsFiltersTest, IsDateReadsTheShortDateFormat)
{
    TDateTime date = -1;
    EXPECT_TRUE(TVodUtils::IsDate("31/12/2020 23:59:58", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2020, 12, 31) + EncodeTime(23, 59, 58, 0));

    // Single digits are accepted, and the day comes first: this is 1 February, not 2 January.
    EXPECT_TRUE(TVodUtils::IsDate("1/2/2021", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2021, 2, 1));

    EXPECT_TRUE(TVodUtils::IsDate("5/6/2021 10:30", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2021, 6, 5) + EncodeTime(10, 30, 0, 0));

    // A time without its separator sets the date but is no date-time.
    date = -1;
    EXPECT_FALSE(TVodUtils::IsDate("5/6/2021 1030", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2021, 6, 5));

    struct Case {
        const char* Text;
    };
    const Case refused[] = {
        {"31/31/2020"},        // month 31
        {"30/02/2020"},        // 30 February
        {"32/01/2020"},        // day 32
        {"31/12"},             // no year
        {"2020"},              // no separators
        {"aa/12/2020"},        // not a number
        {"31/12/2020 24:00"},  // hour 24
        {"31/12/2020 10:60"},  // minute 60
        {"31/12/2020 10:59:60"}, // second 60 passes the check but does not encode
        {"31/12/2020 x:10"},
    };
    for (const Case& c : refused) {
        // Set again for each text, since these refusals must leave the date untouched. The refusal
        // above did write it, so callers have to go by the result and not by the date.
        date = -1;
        EXPECT_FALSE(TVodUtils::IsDate(c.Text, date)) << c.Text;
        EXPECT_EQ(date, -1) << c.Text;
    }

    // The order of the parts comes from the format, whose letters may be upper or lower case and
    // single or repeated. The year-first format below also needs its own separator set.
    FormatSettings.ShortDateFormat = "M/d/yyyy";
    EXPECT_TRUE(TVodUtils::IsDate("12/31/2020", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2020, 12, 31));
    FormatSettings.ShortDateFormat = "yyyy-mm-dd";
    FormatSettings.DateSeparator = u'-';
    EXPECT_TRUE(TVodUtils::IsDate("2020-12-31", date));
    EXPECT_DOUBLE_EQ(date, EncodeDate(2020, 12, 31));
}

// One row of the pattern tables; the pattern is applied to the value, and Expected is the required
// answer.
struct MatchCase {
    const char* Pattern;
    const char* Value;
    bool Expected;
};

TEST_F(VodUtilsFiltersTest, MatchStrIgnoringCase)
{
    // Comparisons try numbers and dates before texts. As texts "9.5" would be above "10", and
    // "01/01/2021" would be below "31/12/2020". In "ab*b" the star matches nothing after "ab", and
    // no further "b" is left for the end of the pattern. A leading "!" reverses the answer.
    const MatchCase cases[] = {
        {"A?B", "AXB", true},
        {"A?B", "AXXB", false},
        {"a?b", "AXB", true},
        {"A*", "Apple", true},
        {"A*", "A", true},
        {"*le", "Apple", true},
        {"*le", "Applet", false},
        {"A*E", "Apple", true},
        {"A*X", "Apple", false},
        {"ab*b", "ab", false}, // a star never takes back a matched character
        {"a*p*e", "apple", true},
        {"!A*", "Apple", false},
        {"!A*", "Banana", true},
        {"Apple", "Apple", true},
        {"Apple", "Apples", false},
        {"Apples", "Apple", false},
        {"\"Apple\"", "Apple", true},
        {"abc", "", true},  // an empty value passes the walk
        {"", "abc", true},
        {">=10", "9.5", false},
        {">=10", "1,000", true},
        {">=10", "10", true},
        {">10", "10", false},
        {"<10", "9.5", true},
        {"<=10", "10.5", false},
        {">b", "c", true},     // texts compare by character codes
        {">b", "a", false},
        {">\"b\"", "c", true},
        {">31/12/2020", "01/01/2021", true}, // dates compare as dates
        {"<31/12/2020", "01/01/2021", false},
        {"<1/1/2021", "31/12/2020 23:59", true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(TVodUtils::MatchStr(c.Pattern, c.Value, false), c.Expected)
            << c.Pattern << " / " << c.Value;
}

TEST_F(VodUtilsFiltersTest, MatchStrCaseSensitive)
{
    EXPECT_FALSE(TVodUtils::MatchStr("a*", "Apple", true));
    EXPECT_TRUE(TVodUtils::MatchStr("A*", "Apple", true));
    // Ignoring case covers accented letters here, unlike IPos, which folds only a to z.
    EXPECT_TRUE(TVodUtils::MatchStr(QString::fromUtf8("é*"), QString::fromUtf8("ÉCOLE"), false));
}

TEST_F(VodUtilsFiltersTest, MatchesComparisonCombinations)
{
    // Both comparisons in one pattern joined by "&" (an operand ends at "&").
    EXPECT_TRUE(TVodUtils::Matches(">5&<10", "7"));
    // 12 passes the first comparison and 3 the second, so each refusal shows that a different half
    // is really applied.
    EXPECT_FALSE(TVodUtils::Matches(">5&<10", "12"));
    EXPECT_FALSE(TVodUtils::Matches(">5&<10", "3"));
    EXPECT_TRUE(TVodUtils::Matches(u"A*", u"Apple"));
}

TEST_F(VodUtilsFiltersTest, MatchStrExJoinsConditions)
{
    // Conditions are joined strictly from left to right: for "Apple", "A*|B*&*Z" is true after the
    // first two and false after "*Z", so mixed filters need parentheses. Empty texts differ from
    // MatchStr: here "*" refuses an empty value, and an empty filter accepts only an empty value.
    const MatchCase cases[] = {
        {"A*|B*", "Banana", true},
        {"A*|B*", "Cherry", false},
        {"(A*|B*)&*Z", "Banana", false},
        {"(A*|B*)&*A", "Banana", true},
        {"A*;B*", "Banana", true},
        {"=A*", "Apple", true},
        {" A* | B* ", "Banana", true},
        {"A*|B*&*Z", "Apple", false}, // no precedence: (A* or B*) and *Z
        {"*Z|A*", "Apple", true},
        {">=5&<=10", "7", true},
        {">=5&<=10", "11", false},
        {">10^<5", "12", true},
        {">10^<5", "3", true},
        {">10^<5", "7", false},
        {"\"A|B\"", "A|B", true}, // an operator inside double quotes is text
        {"*", "", false},
        {"", "", true},
        {"", "x", false},
        {"A*&(B*|*E)", "Apple", true},
        {"(A*|B*", "Banana", true}, // a group without ")" ends with the filter
        {"((A*)", "Apple", true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(TVodUtils::MatchStrEx(c.Pattern, c.Value, false), c.Expected)
            << c.Pattern << " / " << c.Value;
}

TEST_F(VodUtilsFiltersTest, Helpers)
{
    // Removes the separator set in SetUp, so the result depends on the current settings.
    EXPECT_EQ(TVodUtils::StripThousandSep("1,234,567"), "1234567");
    // Blanks go only outside double quotes, which keeps quoted operands intact.
    EXPECT_EQ(TVodUtils::StripLogicSpaces("a b \"c d\" e"), "ab\"c d\"e");
    int position = 0;
    const TVodUtilsCharSet operators = {u'(', u';', u'^', u'&', u'|'};
    // The "|" inside the quotes is passed over. The position counts from 1, so "&" is at 6, yet a
    // miss gives -1 and not 0.
    EXPECT_EQ(TVodUtils::FirstChar(operators, "\"a|b\"&c", position), QChar(u'&'));
    EXPECT_EQ(position, 6);
    EXPECT_EQ(TVodUtils::FirstChar(operators, "\"a|b\"", position), QChar(0));
    EXPECT_EQ(position, -1);
    // Nested pairs are counted: the ")" at 5 closes the inner group, and the one at 7 closes the
    // first. The result is 0 when the group stays open or the text does not start with one.
    EXPECT_EQ(TVodUtils::ClosingParenthesis("(a(b)c)d"), 7);
    EXPECT_EQ(TVodUtils::ClosingParenthesis("(a(b"), 0);
    EXPECT_EQ(TVodUtils::ClosingParenthesis("a)"), 0);
}

} // namespace
