// The avrdude console parser and the signature table: each text is fed whole and split into
// two chunks at every point, since the tool's output arrives in fragments.
#include "programmers/AvrDudeConsole.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What one run leaves behind. lastPercent stays at -1 when OnProgress was never called, which
// tells no progress from a progress of 0.
struct Outcome {
    bool stopped = false;
    QString error;
    QString signature;
    int lastPercent = -1;
};

// Plays one pass as a caller would: set the callback, start the pass, feed the chunks and finish.
// Feed returns true when the tool should be stopped, and the remaining chunks are then dropped.
// Finish evaluates a last line without a line end, so it runs only when nothing has stopped the
// pass before.
Outcome RunParser(TTADaction action, const QString& mcu, const std::vector<QByteArray>& chunks, bool finish = true)
{
    TAvrDudeConsoleParser parser(mcu);
    Outcome out;
    parser.OnProgress = [&](int percent) { out.lastPercent = percent; };
    parser.StartPass(action);
    for (const QByteArray& c : chunks)
        if (parser.Feed(c))
            break;
    if (finish && !parser.StopRequested())
        parser.Finish();
    out.stopped = parser.StopRequested();
    out.error = parser.ErrorDescription();
    out.signature = parser.DeviceSignature();
    return out;
}

struct ParserCase {
    const char* name;
    TTADaction action;
    const char* mcu;
    QByteArray text;
    bool stopped;
    const char* error;
    const char* signature;
    int lastPercent;
};

const QByteArray kTen(10, '#');

TEST(AvrDudeConsoleParserTest, TextsWholeAndSplitAtEveryPoint)
{
    // Each # of the 50 in a full bar adds two percent, so ten give 20. The bar of the reading pass
    // counts on from there, which is why a complete upload ends at 200. Hashes count only after
    // the bar has begun and only in the flash pass.
    const ParserCase cases[] = {
        {"writing bar", adtUpload, "atmega644p", "Writing | " + kTen, false, "", "", 20},
        {"bar then verify", adtUpload, "atmega644p",
         "Writing | " + QByteArray(50, '#') + " | 100% 0.5s\n\nReading | " + QByteArray(50, '#') + " | 100% 0.4s\n", false,
         "", "", 200},
        {"bar only in flash pass", adtFuses, "atmega644p", "Writing | " + kTen, false, "", "", -1},
        {"hash before bar", adtUpload, "atmega644p", "## no bar\n", false, "", "", -1},
        {"signature 7.x", adtFuses, "atmega32", "avrdude: device signature = 0x1e9514 (probably m328)\n", false, "",
         "1e9514", -1},
        {"signature CR", adtFuses, "atmega32", ": Device signature = 0x1e9514\r", false, "", "1e9514", -1},
        {"wrong chip 7.x", adtFuses, "atmega32",
         "avrdude: device signature = 0x1e9514 (probably m328)\n"
         "avrdude error: expected signature for ATmega32 is 1E 95 02\n        double check chip or use -F\n",
         true, "Target MCU: ATMEGA32, connected is: ATMEGA328", "1e9514", -1},
        {"wrong chip old", adtFuses, "atmega32",
         ": Device signature = 0x1e9514\r\n: Expected signature for ATMEGA32 is 1E 95 02\r\n Double check chip, or use -F\r\n",
         true, "Target MCU: ATMEGA32, connected is: ATMEGA328", "1e9514", -1},
        {"unknown signature", adtFuses, "atmega32",
         ": Device signature = 0x1e0000\nexpected signature for ATmega32 is 1E 95 02\n", true,
         "Target MCU: ATMEGA32, connected is: ", "1e0000", -1},
        {"rc=-1", adtFuses, "atmega32", "avrdude error: initialization failed, rc=-1\n", true,
         "Error while programming: rc=-1", "", -1},
        {"error line", adtUpload, "atmega32", "some text\navrdude error: cannot find USB device with vid=0x16c0\nmore\n",
         true, "Error while programming: \"avrdude error: cannot find USB device with vid=0x16c0\"", "", -1},
        {"failed line", adtLockBits, "atmega32", "avrdude: verification ***FAILED; at 0x0000\n", true,
         "Error while programming: \"avrdude: verification ***FAILED; at 0x0000\"", "", -1},
        {"last partial line", adtFuses, "atmega32", "ok\navrdude error: programmer is not responding", true,
         "Error while programming: \"avrdude error: programmer is not responding\"", "", -1},
        {"pty ioctl no error", adtFuses, "atmega32",
         "avrdude OS error: ioctl(\"TIOCMGET\"): Inappropriate ioctl for device\n", false, "", "", -1},
        {"plain output", adtFuses, "atmega32", "avrdude: 2 bytes of lfuse written\navrdude done.  Thank you.\n", false, "",
         "", -1},
    };
    // Both ends of the range are included, so an empty first or second chunk covers the unsplit
    // text. A cut in the middle of a word or just before a line end must give the same outcome,
    // which fails if the parser judges a chunk instead of a whole line.
    for (const ParserCase& c : cases) {
        for (qsizetype cut = 0; cut <= c.text.size(); ++cut) {
            const Outcome out = RunParser(c.action, QString::fromLatin1(c.mcu), {c.text.left(cut), c.text.mid(cut)});
            SCOPED_TRACE(std::string(c.name) + " cut " + std::to_string(cut));
            EXPECT_EQ(out.stopped, c.stopped);
            EXPECT_EQ(out.error, QString::fromUtf8(c.error));
            EXPECT_EQ(out.signature, QString::fromLatin1(c.signature));
            EXPECT_EQ(out.lastPercent, c.lastPercent);
        }
    }
}

TEST(AvrDudeConsoleParserTest, AnyBytesKeepItWholeAndBounded)
{
    TAvrDudeConsoleParser parser;
    parser.StartPass(adtUpload);
    // One MiB without a line end, with a NUL at every 97th byte, is fed four times as a single
    // line of 4 MiB. NUL must not end the text early, and none of it may look like an error.
    QByteArray junk(1 << 20, 'x');
    for (qsizetype i = 0; i < junk.size(); i += 97)
        junk[i] = '\0';
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(parser.Feed(junk));
    // The held line is capped: a long line still matches on what was kept.
    EXPECT_TRUE(parser.Feed("\nfailed\n"));
    EXPECT_EQ(parser.ErrorDescription(), QStringLiteral("Error while programming: \"failed\""));
}

TEST(AvrDudeConsoleParserTest, NewPassClearsErrorAndBar)
{
    TAvrDudeConsoleParser parser;
    parser.StartPass(adtUpload);
    // The ten hashes leave a count of 10, and the error line then stops the pass. Both states are
    // set at once, so the next StartPass has to clear the two of them for the same parser to serve
    // the following pass.
    parser.Feed("Writing | " + kTen);
    EXPECT_EQ(parser.ProgressCount(), 10);
    EXPECT_TRUE(parser.Feed("\nerror: x\n"));
    parser.StartPass(adtLockBits);
    EXPECT_FALSE(parser.StopRequested());
    EXPECT_EQ(parser.ErrorDescription(), QString());
    EXPECT_EQ(parser.ProgressCount(), 0);
}

TEST(AvrSignatureTableTest, RowsAndLookups)
{
    // A row is the signature as a decimal number, a blank and the part name: 0x1E9502 is 2004226,
    // the row of ATMEGA32. The fixed size catches a row lost or added by accident.
    const QStringList& rows = AvrSignatureTable();
    ASSERT_EQ(rows.size(), 141);
    EXPECT_EQ(rows.first(), QStringLiteral("2003329 AT86RF401"));
    EXPECT_EQ(rows.last().section(QLatin1Char(' '), 1), QStringLiteral("ATTINY88"));
    EXPECT_TRUE(rows.contains(QStringLiteral("2004226 ATMEGA32")));
    EXPECT_TRUE(rows.contains(QStringLiteral("2004490 ATMEGA644P")));
    EXPECT_TRUE(rows.contains(QStringLiteral("2004741 ATMEGA1284P")));
    struct Lookup {
        const char* hex;
        const char* part;
    };
    // Hex digits are accepted in either case. The close pair 1e930a and 1e930f must not be mixed
    // up, and an unknown signature, a text that is not hexadecimal and an empty text all give an
    // empty name instead of an error.
    const Lookup lookups[] = {
        {"1e9502", "ATMEGA32"},   {"1E960A", "ATMEGA644P"}, {"1e9705", "ATMEGA1284P"}, {"1e9514", "ATMEGA328"},
        {"1e930a", "ATMEGA88"},   {"1e930f", "ATMEGA88P"},  {"1e9587", "ATMEGA32U4"}, {"1e0000", ""},            {"zz", ""},
        {"", ""},
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(AvrPartNameOfSignature(QString::fromLatin1(l.hex)), QString::fromLatin1(l.part)) << l.hex;
}

}  // namespace
