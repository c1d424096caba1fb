// The rich-text reader and the rich edit's documents.
#include "platform/gui/ComCtrls.h"
#include "platform/gui/RtfReader.h"
#include "platform/rtl/Classes.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

// Failure messages show a run as its text and formats (found beside TRtfRun, in its namespace).
void PrintTo(const TRtfRun& run, std::ostream* out)
{
    *out << '"' << run.Text.toStdString() << '"' << (run.Bold ? " bold" : "") << (run.Italic ? " italic" : "");
}

namespace {

// One row of the table. Name only labels a failure. Runs is compared whole, so a row fixes where
// one run ends and the next begins as well as the text and formats.
struct TRtfCase {
    const char* Name;
    QByteArray Rtf;
    std::vector<TRtfRun> Runs;
};

TEST(RtfReader, ReadsTextLineBreaksAndFormats)
{
    const std::vector<TRtfCase> cases = {
        {"paragraphs and lines", "{\\rtf1\\ansi one\\par two\\line three\\tab four}", {{"one\ntwo\nthree\tfour", false, false}}},
        {"bold and italic runs", "{\\rtf1 a {\\b bold} {\\i it\\i0 alic}\\b1 B\\b0 c\\plain}",
         {{"a ", false, false}, {"bold", true, false}, {" ", false, false}, {"it", false, true}, {"alic", false, false}, {"B", true, false}, {"c", false, false}}},
        {"tables skipped", "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\*\\generator Writer;}text}", {{"text", false, false}}},
        {"code page bytes", "{\\rtf1\\ansi\\ansicpg1250 \\'9cwi\\'eaty}", {{QString::fromUtf8("święty"), false, false}}},
        {"unicode with fallback", "{\\rtf1\\uc1 a\\u380?b\\uc2\\u-3913??c\\uc0\\u322 d}", {{QString::fromUtf8("ażb\uf0b7cłd"), false, false}}},
        {"hex fallback", "{\\rtf1\\u261\\'b9x}", {{QString::fromUtf8("ąx"), false, false}}},
        {"escaped symbols", "{\\rtf1 \\{x\\}\\\\}", {{"{x}\\", false, false}}},
    };
    for (const TRtfCase& test : cases) {
        std::vector<TRtfRun> runs;
        EXPECT_TRUE(ReadRtf(test.Rtf, runs)) << test.Name;
        EXPECT_EQ(runs, test.Runs) << test.Name;
    }
}

TEST(RtfReader, RefusesTextThatIsNoWellFormedRtf)
{
    // The braces balance, so this input can only be refused for its depth of 5000 groups and not
    // for a missing end.
    const QByteArray deep = "{\\rtf1 " + QByteArray(5000, '{') + "x" + QByteArray(5000, '}') + "}";
    for (const QByteArray& bad : {QByteArray("{\\rtf1 {{{"), QByteArray("{\\rtf1 \\u-99999 x}"), QByteArray("{\\rtf1 \\u70000 x}"),
                                  QByteArray("plain text"), deep, QByteArray("{\\rtf1 \\'zz}"),
                                  QByteArray("{\\rtf1 \\")}) {
        std::vector<TRtfRun> runs;
        EXPECT_FALSE(ReadRtf(bad, runs)) << bad.left(40).constData();
        // A refused text leaves no partial runs, even where readable text came before the fault.
        EXPECT_TRUE(runs.empty());
    }
}

TEST(RichEditDocument, ShowsRichTextFormattedAndAnythingElseAsText)
{
    TRichEdit edit(nullptr);
    edit.LoadDocument("{\\rtf1 plain {\\b bold}\\par next}");
    EXPECT_EQ(edit.Text(), QStringLiteral("plain bold\r\nnext"));
    EXPECT_EQ(edit.Lines()->Count(), 2);
    QTextCursor cursor(edit.Editor()->document());
    // A cursor's charFormat describes the character before it. "plain " takes positions 0 to 5, so
    // position 8 reports the "o" of "bold" and position 3 the "a" of "plain".
    cursor.setPosition(8);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    cursor.setPosition(3);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);

    // The reader refuses this unclosed text, so the edit shows the source itself.
    edit.LoadDocument("{\\rtf1 {{{");
    EXPECT_EQ(edit.Text(), QStringLiteral("{\\rtf1 {{{"));
    edit.LoadDocument(QByteArray("caf\xc3\xa9\nline"));
    EXPECT_EQ(edit.Text(), QStringLiteral(u"café\r\nline"));
    // A lone E9 byte is not valid UTF-8, yet it must still come out as é, as the two-byte form
    // above does.
    edit.LoadDocument(QByteArray("caf\xe9", 4));
    EXPECT_EQ(edit.Text(), QStringLiteral(u"café"));
}

} // namespace
