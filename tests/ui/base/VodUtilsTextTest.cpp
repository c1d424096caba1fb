// Text search, HTML entities, character sets, integer scaling and word packing.
#include <gtest/gtest.h>
#include <random>

#include "ui/base/VodUtils.h"

namespace {

// Builds the text from the pointer and the explicit size, so the order and the duplicates of a set
// show up in a plain string comparison.
QString Chars(const TVodUtilsCharSet& set)
{
    return QString(set.constData(), set.size());
}

TEST(VodUtilsText, SearchIgnoresOnlyAsciiCase)
{
    // The text looked for comes first and the result counts from 1: "bc" starts at the second
    // character of "ABCD". A miss therefore gives 0, not -1.
    EXPECT_EQ(TVodUtils::IPos("bc", "ABCD"), 2);
    EXPECT_EQ(TVodUtils::IPos("x", "abc"), 0);
    EXPECT_EQ(TVodUtils::IPos(QString::fromUtf8("é"), QString::fromUtf8("É")), 0) << "only a-z change case";

    // Starts at a value no search returns, so a call that forgets to write it fails. The result
    // and the written position must agree, and a miss has to overwrite the earlier 2 with 0.
    int found = -5;
    EXPECT_EQ(TVodUtils::VarPos("b", "abcb", found), 2);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(TVodUtils::VarPos("B", "abc", found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(TVodUtils::VarPosNoCase("B", "abc", found), 2);
    EXPECT_EQ(found, 2);

    // The text is changed in place and the result tells whether anything was replaced. Searching
    // for "<B>" hits "<b>" first, although a later "<B>" has the exact spelling, and a miss leaves
    // the text as it was.
    QString text = "a<b>c<B>";
    EXPECT_TRUE(TVodUtils::TagReplaceString("<B>", "[b]", text));
    EXPECT_EQ(text, "a[b]c<B>") << "only the first occurrence, found without case";
    EXPECT_FALSE(TVodUtils::TagReplaceString("<i>", "[i]", text));
    EXPECT_EQ(text, "a[b]c<B>");
}

TEST(VodUtilsText, TagAttributesAreNameValuePairs)
{
    // Present is kept apart from Value because an empty value is ambiguous: "wrap" without a value
    // is present and gives "", while "COLOR" asked of a "bgcolor" tag is absent and gives "" as
    // well.
    const struct {
        const char* Tag;
        const char* Name;
        bool Present;
        const char* Value;
    } cases[] = {
        // A value holding another attribute's name does not hide that attribute.
        {"<font face=\"Noto Color Emoji\" color=\"red\">", "COLOR", true, "red"},
        {"<font face=\"Size Sans\" size=\"5\">", "size", true, "5"},
        {"<img src=\"dir/width float align.png\" width=\"89\" float=\"right\">", "WIDTH", true, "89"},
        {"<img src=\"dir/width float align.png\" width=\"89\" float=\"right\">", "float", true, "right"},
        {"<img src=\"dir/width float align.png\">", "ALIGN", false, ""},
        // A longer name holding the one asked for is another name; the tag's own name is none.
        {"<font bgcolor=\"yellow\">", "COLOR", false, ""},
        {"<color x=\"1\">", "COLOR", false, ""},
        // Blanks around "=", a name without a value, a bare value, quoted text in a name's place.
        {"<p  indent = \"40\"  align=\"right\">", "INDENT", true, "40"},
        {"<img wrap src=\"a\">", "WRAP", true, ""},
        {"<img wrap src=\"a\">", "SRC", true, "a"},
        {"<font size=5 color=\"red\">", "SIZE", true, ""},
        {"<font size=5 color=\"red\">", "COLOR", true, "red"},
        {"<a \"x color=\" color=\"blue\">", "COLOR", true, "blue"},
        // The first occurrence counts; an unterminated value ends the reading.
        {"<font color=\"red\" color=\"blue\">", "color", true, "red"},
        {"<font color=\"red size=\"5\">", "SIZE", false, ""},
        // An attribute text without the tag's name, as a caller may pass it.
        {" face=\"x\" COLOR=\"#FF0000\"", " COLOR", true, "#FF0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Tag) + " " + c.Name);
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails in either case.
        bool present = !c.Present;
        EXPECT_EQ(MarkupTagAttribute(QString::fromUtf8(c.Tag), QString::fromUtf8(c.Name), &present),
                  QString::fromUtf8(c.Value));
        EXPECT_EQ(present, c.Present);
    }
}

TEST(VodUtilsText, CharInStrIsZeroOutsideTheText)
{
    // Positions count from 1. Both 0 and the length plus one give the null character, so a scan
    // may look one place past either end without a range check of its own.
    EXPECT_EQ(TVodUtils::CharInStr("abc", 0), QChar(0));
    EXPECT_EQ(TVodUtils::CharInStr("abc", 1), QChar(u'a'));
    EXPECT_EQ(TVodUtils::CharInStr("abc", 3), QChar(u'c'));
    EXPECT_EQ(TVodUtils::CharInStr("abc", 4), QChar(0));
}

TEST(VodUtilsText, SplitUsesStrictDelimitersAndQuotes)
{
    TStringList list;
    // An entry left from earlier use must be gone after the call, as Split replaces the content of
    // the list instead of appending to it.
    list.Add("old");
    TVodUtils::Split(u',', "a,,b c", &list, false);
    EXPECT_EQ(list.ToStringList(), QStringList({"a", "", "b c"})) << "blanks do not separate";
    // The last argument drops empty pieces: both the one between the two commas and the one after
    // the trailing comma disappear. With false, as above, the middle one is kept as "".
    TVodUtils::Split(u',', "a,,b c,", &list, true);
    EXPECT_EQ(list.ToStringList(), QStringList({"a", "b c"}));
    // A delimiter inside double quotes does not separate, and the quotes themselves are not part
    // of the resulting entry.
    TVodUtils::Split(u';', "\"x;y\";z", &list, true);
    EXPECT_EQ(list.ToStringList(), QStringList({"x;y", "z"}));
}

TEST(VodUtilsText, HTMLStripRemovesTagsAndBreaksLines)
{
    // Breaks and rules turn into a carriage return and line feed, other tags vanish. A "<" that no
    // ">" follows is kept as text, which is why "x < y" comes through unchanged and "<c" survives
    // at the end of "a<i>b<c".
    const struct {
        const char* Html;
        const char* Text;
    } cases[] = {
        {"a<b>bold</b><BR>line<br>x", "abold\r\nline\r\nx"},
        {"top<hr>bottom", "top\r\nbottom"},
        {"x < y", "x < y"},
        {"a<i>b<c", "ab<c"},
        {"<p>only</p>", "only"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TVodUtils::HTMLStrip(entry.Html), QString(entry.Text)) << entry.Html;
}

TEST(VodUtilsText, IsHTMLLooksForClosingTagsAndBreaks)
{
    // A closing tag or a break in any case is enough. A lone opening tag such as "<b>" does not
    // count, so text with only such tags is taken as plain.
    EXPECT_TRUE(TVodUtils::IsHTML("a</b>"));
    EXPECT_TRUE(TVodUtils::IsHTML("<br/>"));
    EXPECT_TRUE(TVodUtils::IsHTML("x<Br>y"));
    EXPECT_FALSE(TVodUtils::IsHTML("a<b>c"));
    EXPECT_FALSE(TVodUtils::IsHTMLUnicode("plain"));
}

TEST(VodUtilsEntities, IndexOfTextInArrayIsExactOnlyForAccentNames)
{
    // Indexes count from 0 and the first match wins: "B" finds "b" at 1 before the exact "B" at 2.
    // Accent names must match in case, because the case of the name selects a different letter;
    // "&Eacute;" thus passes over "&eacute;".
    EXPECT_EQ(TVodUtils::IndexOfTextInArray("B", {"a", "b", "B"}), 1);
    EXPECT_EQ(TVodUtils::IndexOfTextInArray("&Eacute;", {"&eacute;", "&Eacute;"}), 1);
    EXPECT_EQ(TVodUtils::IndexOfTextInArray("&Atilde;", {"&atilde;"}), -1);
    EXPECT_EQ(TVodUtils::IndexOfTextInArray("z", {"a"}), -1);

    // The leading "&" may be left out, and a name that is no accent name is found in any case. The
    // accented capitals have entries of their own, 5 and 25 for the two forms of "eacute".
    EXPECT_EQ(TVodUtils::GetMarkupIndex("AMP;"), 0);
    EXPECT_EQ(TVodUtils::GetMarkupIndex("&nbsp;"), 4);
    EXPECT_EQ(TVodUtils::GetMarkupIndex("&eacute;"), 5);
    EXPECT_EQ(TVodUtils::GetMarkupIndex("&Eacute;"), 25);
    EXPECT_EQ(TVodUtils::GetMarkupIndex("&ETH;"), 85);

    // Numbers here count from 1 while GetMarkupIndex counts from 0, so an index needs 1 added:
    // "&ETH;" has index 85 and its character is number 86. Numbers outside 1 to 86 give an empty
    // text.
    EXPECT_EQ(TVodUtils::GetSpecialChar(1), "&");
    EXPECT_EQ(TVodUtils::GetSpecialChar(5), " ");
    EXPECT_EQ(TVodUtils::GetSpecialChar(54), QString::fromUtf8("€"));
    EXPECT_EQ(TVodUtils::GetSpecialChar(86), QString::fromUtf8("Ð"));
    EXPECT_EQ(TVodUtils::GetSpecialChar(0), "");
    EXPECT_EQ(TVodUtils::GetSpecialChar(87), "");
}

TEST(VodUtilsEntities, FixMarkupEscapesMarkupAndOptionallyEverySpecialCharacter)
{
    // The "&" of a freshly written "&lt;" must not be escaped again, or "<" would end up as
    // "&amp;lt;".
    EXPECT_EQ(TVodUtils::FixMarkup("a<b & \"c\">", false), "a&lt;b &amp; &quot;c&quot;&gt;");
    EXPECT_EQ(TVodUtils::FixMarkup("x *amp; y", false), "x &amp; y") << "the temporary text is not protected";

    // With true, blanks become "&nbsp;" too, and characters with a name in the table use it. "$"
    // and the apostrophe get decimal codes, as does a character above 256 such as the omega, code
    // 937.
    EXPECT_EQ(TVodUtils::FixMarkup(QString::fromUtf8("é ü"), true), "&eacute;&nbsp;&uuml;");
    EXPECT_EQ(TVodUtils::FixMarkup(QString::fromUtf8("10$ l'€"), true), "10&#36;&nbsp;l&#39;&euro;");
    EXPECT_EQ(TVodUtils::FixMarkup(QString::fromUtf8("Ω"), true), "&#937;");
    EXPECT_EQ(TVodUtils::FixMarkup(QString(QChar(0x100)), true), QString(QChar(0x100))) << "only codes above 256";
    EXPECT_EQ(TVodUtils::FixMarkup("<a b>", true), "&lt;a&nbsp;b&gt;");
}

TEST(VodUtilsEntities, UnFixMarkupReplacesInTableOrder)
{
    // With false only the four markup entities are decoded, so "&eacute;" stays as it is.
    EXPECT_EQ(TVodUtils::UnFixMarkup("&lt;b&gt; &amp; &quot;", false), "<b> & \"");
    EXPECT_EQ(TVodUtils::UnFixMarkup("&eacute;", false), "&eacute;");
    // The pass for "&lt;" finds nothing in "&amp;lt;". The later pass for "&amp;" then creates
    // "&lt;", which is not looked at again. Within one pass the result is searched again, so
    // "&amp;amp;" shrinks to "&amp;" and then to "&".
    EXPECT_EQ(TVodUtils::UnFixMarkup("&amp;lt;", false), "&lt;") << "&lt; is done before &amp;";
    EXPECT_EQ(TVodUtils::UnFixMarkup("&amp;amp;", false), "&") << "replaced for as long as it occurs";

    EXPECT_EQ(TVodUtils::UnFixMarkup("&eacute;&nbsp;&Uuml;", true), QString::fromUtf8("é Ü"));
    EXPECT_EQ(TVodUtils::UnFixMarkup("&Eacute; &eacute;", true), QString::fromUtf8("é é"))
        << "the first match ignoring case is replaced while the exact text occurs";
    // Character codes are matched as fixed texts, not parsed as numbers, so the hexadecimal digits
    // must be spelled in the same case as in the table.
    EXPECT_EQ(TVodUtils::UnFixMarkup("&#x00FD;&#221;", true), QString::fromUtf8("ýÝ"));
    EXPECT_EQ(TVodUtils::UnFixMarkup("&#x00fd;", true), "&#x00fd;") << "the exact text must occur";

    // The sample holds no entity of its own. A text that already contains "&amp;" would not
    // survive the round trip, because repeated "&amp;" collapses to a single "&".
    const QString text = QString::fromUtf8("Café <b> & \"q\" 10$ l'été ±1 °C");
    EXPECT_EQ(TVodUtils::UnFixMarkup(TVodUtils::FixMarkup(text, true), true), text);
    EXPECT_EQ(TVodUtils::UnFixMarkup(TVodUtils::FixMarkup(text, false), false), text);
}

// The replacements of UnFixMarkup, FixMarkup and HTMLStrip against the literal loop they
// stand for: while the text (exactly, for UnFixMarkup) occurs, replace its first occurrence
// found ignoring ASCII case, searching the whole text again each time. Random texts from
// the letters of the entities and tags, so replacements meet, overlap and make new ones.
TEST(VodUtilsEntities, ReplacementsMatchTheLiteralLoop)
{
    // Works on its own copy and changes only a to z, so the length stays the same and a position
    // found in the result is valid in the original. QString::toUpper would also change accented
    // letters and can lengthen the text.
    auto upper = [](QString text) {
        for (QChar& c : text)
            if (c >= u'a' && c <= u'z')
                c = QChar(char16_t(c.unicode() - 32));
        return text;
    };
    // With exact set, the loop runs while the exact spelling occurs but replaces the first match
    // in any case: "&LT;&lt;" becomes "<<", while "&LT;" alone is left. Without it, the missing
    // match ends the loop. Each replacement here is shorter than what it replaces, so the loop
    // terminates.
    auto replaceLiterally = [&](QString text, const QString& search, const QString& replacement, bool exact) {
        while (!exact || text.contains(search)) {
            const qsizetype position = upper(text).indexOf(upper(search));
            if (position < 0)
                break;
            text.replace(position, search.size(), replacement);
        }
        return text;
    };
    auto unFixLiterally = [&](QString text) {
        // The order decides the result: "&quot;" comes after "&amp;", so "&amp;quot;" is decoded
        // down to a quote, whereas "&amp;lt;" stops at "&lt;". The letter after the "&" selects
        // the replacement.
        for (const char* entity : {"&lt;", "&gt;", "&amp;", "&quot;"})
            text = replaceLiterally(text, QString::fromLatin1(entity), QString(QChar(entity[1] == 'l'   ? u'<'
                                                                                   : entity[1] == 'g' ? u'>'
                                                                                   : entity[1] == 'a' ? u'&'
                                                                                                      : u'"')),
                                    true);
        return text;
    };
    // The inserted line break shares no character with the tags, so a replacement cannot complete
    // another "<BR>" or "<HR>".
    auto stripBreaksLiterally = [&](QString text) {
        text = replaceLiterally(text, QStringLiteral("<BR>"), QStringLiteral("\r\n"), false);
        return replaceLiterally(text, QStringLiteral("<HR>"), QStringLiteral("\r\n"), false);
    };
    // Repeated characters are drawn more often, which makes complete entities and tags likelier in
    // short texts.
    static const QString letters = QStringLiteral("&&&;;aAmMpPlLtTgGqQuUoOBbRrHh<<>> x");
    // The fixed seed and the plain remainder, instead of a library distribution, give the same
    // texts in every run, so a failure can be repeated.
    std::mt19937 random(69);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Lengths run from 0 to 39, so empty texts are covered too.
        const int size = int(random() % 40);
        for (int index = 0; index < size; ++index)
            text += letters[int(random() % letters.size())];
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(TVodUtils::UnFixMarkup(text, false), unFixLiterally(text));
        // Only the breaks' replacement is checked: the tags are then cut out by a scan.
        const QString stripped = stripBreaksLiterally(text);
        // With an angle bracket left, HTMLStrip may go on to cut out a tag, which the literal loop
        // does not imitate; such texts are skipped.
        if (!stripped.contains(u'<') && !stripped.contains(u'>')) {
            EXPECT_EQ(TVodUtils::HTMLStrip(text), stripped);
        }
    }
    // Long runs that rebuild one another: each "&amp;amp;" becomes "&".
    QString nested;
    // The capital "&AMP;" is replaced only while an exact "&amp;" still follows somewhere. Each
    // one but the last therefore becomes "&", and the text ends in "&&AMP;x".
    for (int index = 0; index < 2000; ++index)
        nested += QStringLiteral("&amp;amp;&AMP;x");
    EXPECT_EQ(TVodUtils::UnFixMarkup(nested, false), unFixLiterally(nested));
}

TEST(VodUtilsCharSets, BuildCombineAndTest)
{
    EXPECT_EQ(Chars(TVodUtils::NumericCharSet()), "0123456789");
    EXPECT_EQ(Chars(TVodUtils::AlphaCharSet()), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Chars(TVodUtils::CreateCharSet("aab")), "aab") << "order kept, duplicates allowed";
    // The second set is appended whole, so the "x" found in both appears twice. Subtracting works
    // the other way round: it removes each occurrence, here both "b".
    EXPECT_EQ(Chars(TVodUtils::AddCharSet(TVodUtils::CreateCharSet("xy"), TVodUtils::CreateCharSet("ax"))), "xyax");
    EXPECT_EQ(Chars(TVodUtils::SubCharSet(TVodUtils::CreateCharSet("abcabc"), TVodUtils::CreateCharSet("b"))), "acac");
    EXPECT_TRUE(TVodUtils::CharInSet(u'7', TVodUtils::NumericCharSet()));
    EXPECT_FALSE(TVodUtils::CharInSet(u'x', TVodUtils::NumericCharSet()));
    EXPECT_FALSE(TVodUtils::CharInSet(u'x', {}));
}

TEST(VodUtilsArithmetic, MulDivIntRoundsHalfAwayFromZero)
{
    // 7 * 1 / 2 is 3.5 and gives 4, and -3.5 gives -4. A zero denominator gives -1, which a caller
    // cannot tell from a real -1 such as -2 * 1 / 3. The largest int times 2 needs a product wider
    // than 32 bits. The smallest int is written as a subtraction because 2147483648 does not fit
    // an int before the minus applies.
    const struct {
        int Number, Numerator, Denominator, Result;
    } cases[] = {
        {7, 1, 2, 4},          {-7, 1, 2, -4},          {1, 1, 0, -1},          {5, 1, 2, 3},
        {-5, 1, 2, -3},        {7, -1, 2, -4},          {-7, -1, -2, -4},       {10, 3, 4, 8},
        {1, 1, 3, 0},          {2, 1, 3, 1},            {-2, 1, 3, -1},         {2147483647, 2, 2, 2147483647},
        {-2147483647 - 1, 3, 3, -2147483647 - 1},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(TVodUtils::MulDivInt(entry.Number, entry.Numerator, entry.Denominator), entry.Result)
            << entry.Number << " * " << entry.Numerator << " / " << entry.Denominator;

    // The arguments are rounded to whole numbers before the calculation: 2 * 3 / 2 is 3, where the
    // unrounded values would give 3.75. Halves go to the even neighbour, so 3.5 becomes 4.
    EXPECT_EQ(TVodUtils::MulDivSingle(2.5f, 3.0f, 2.0f), 3.0f) << "2.5 rounds to the even 2";
    EXPECT_EQ(TVodUtils::MulDivSingle(3.5f, 1.0f, 1.0f), 4.0f);
    EXPECT_EQ(TVodUtils::MulDivSingle(1.0f, 1.0f, 0.4f), -1.0f) << "0.4 rounds to a zero denominator";
}

TEST(VodUtilsArithmetic, WordPacking)
{
    EXPECT_EQ(HiWord(0x12345678u), 0x1234);
    EXPECT_EQ(LoWord(0x12345678u), 0x5678);
    // Both packing functions take the low part first, the reverse of how the number is read.
    EXPECT_EQ(MakeWord(0x34, 0x12), 0x1234);
    EXPECT_EQ(MakeLong(0x5678, 0x1234), 0x12345678u);
    // The picture container's version 2.1.0.0.
    const quint32 version = MakeLong(MakeWord(0, 0), MakeWord(1, 2));
    EXPECT_EQ(version, 0x02010000u);
    EXPECT_EQ(HiWord(version) >> 8, 2);
}

} // namespace
