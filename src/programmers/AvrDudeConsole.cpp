/*
 * Follows avrdude's console output while it arrives and decides when a pass has to stop, and names
 * chips by their signature. StartPass resets the state of a pass, Feed cuts the bytes into lines
 * and counts the progress marks, and Finish reads what is left when the tool has ended. Whole
 * lines go to ReadLine, which remembers the device signature and sets the error and the stop flag.
 * The signature table is used to name the connected chip when it is not the expected one.
 */
#include "programmers/AvrDudeConsole.h"

#include <QRegularExpression>

namespace {

// Device signatures as published in the data sheets (first byte 1Eh, the three bytes read as
// one number). Parts that share a signature answer with their first row.
const char* const kSignatureRows[] = {
    "2003329 AT86RF401",
    "1986822 AT89S51",
    "1987078 AT89S52",
    "2004865 AT90CAN128",
    "2004353 AT90CAN32",
    "2004609 AT90CAN64",
    "2003841 AT90PWM2",
    "2004099 AT90PWM216",
    "2003843 AT90PWM2B",
    "2003841 AT90PWM3",
    "2004099 AT90PWM316",
    "2003843 AT90PWM3B",
    "2002945 AT90S1200",
    "2003201 AT90S2313",
    "2003202 AT90S2323",
    "2003203 AT90S2343",
    "2003457 AT90S4414",
    "2003459 AT90S4433",
    "2003458 AT90S4434",
    "2003713 AT90S8515",
    "2003713 AT90S8515COMP",
    "2003715 AT90S8535",
    "2003715 AT90S8535COMP",
    "2004866 AT90USB1286",
    "2004866 AT90USB1287",
    "2004098 AT90USB162",
    "2004610 AT90USB646",
    "2004610 AT90USB647",
    "2003842 AT90USB82",
    "2004737 ATMEGA103",
    "2004737 ATMEGA103COMP",
    "2004738 ATMEGA128",
    "2004739 ATMEGA1280",
    "2004740 ATMEGA1281",
    "2004742 ATMEGA1284",
    "2004741 ATMEGA1284P",
    "2004738 ATMEGA128A",
    "2003971 ATMEGA16",
    "2003969 ATMEGA161",
    "2003969 ATMEGA161COMP",
    "2003972 ATMEGA162",
    "2003970 ATMEGA163",
    "2003983 ATMEGA164A",
    "2003978 ATMEGA164P",
    "2003978 ATMEGA164PA",
    "2003984 ATMEGA165",
    "2003975 ATMEGA165P",
    "2003974 ATMEGA168",
    "2003979 ATMEGA168P",
    "2003979 ATMEGA168PA",
    "2003989 ATMEGA168PB",
    "2003973 ATMEGA169",
    "2003973 ATMEGA169P",
    "2003971 ATMEGA16A",
    "2003980 ATMEGA16HVA",
    "2004100 ATMEGA16M1",
    "2004105 ATMEGA16U2",
    "2004104 ATMEGA16U4",
    "2004993 ATMEGA2560",
    "2004994 ATMEGA2561",
    "2004226 ATMEGA32",
    "2004225 ATMEGA323",
    "2004232 ATMEGA324P",
    "2004241 ATMEGA324PA",
    "2004229 ATMEGA325",
    "2004230 ATMEGA3250",
    "2004238 ATMEGA3250P",
    "2004237 ATMEGA325P",
    "2004244 ATMEGA328",
    "2004239 ATMEGA328P",
    "2004246 ATMEGA328PB",
    "2004227 ATMEGA329",
    "2004228 ATMEGA3290",
    "2004236 ATMEGA3290P",
    "2004235 ATMEGA329P",
    "2004226 ATMEGA32A",
    "2004358 ATMEGA32C1",
    "2004240 ATMEGA32HVB",
    "2004356 ATMEGA32M1",
    "2004362 ATMEGA32U2",
    "2004359 ATMEGA32U4",
    "2004360 ATMEGA32U6",
    "2004231 ATMEGA406",
    "2003461 ATMEGA48",
    "2003466 ATMEGA48P",
    "2003466 ATMEGA48PA",
    "2004482 ATMEGA64",
    "2004488 ATMEGA640",
    "2004489 ATMEGA644",
    "2004490 ATMEGA644P",
    "2004485 ATMEGA645",
    "2004486 ATMEGA6450",
    "2004483 ATMEGA649",
    "2004484 ATMEGA6490",
    "2004482 ATMEGA64A",
    "2004614 ATMEGA64C1",
    "2004612 ATMEGA64M1",
    "2003719 ATMEGA8",
    "2003718 ATMEGA8515",
    "2003720 ATMEGA8535",
    "2003722 ATMEGA88",
    "2003727 ATMEGA88P",
    "2003727 ATMEGA88PA",
    "2003719 ATMEGA8A",
    "2003728 ATMEGA8HVA",
    "2002698 ATTINY4",
    "2002697 ATTINY5",
    "2002952 ATTINY9",
    "2002947 ATTINY10",
    "2002956 ATTINY102",
    "2002955 ATTINY104",
    "2002948 ATTINY11",
    "2002949 ATTINY12",
    "2002951 ATTINY13",
    "2002951 ATTINY13A",
    "2002950 ATTINY15",
    "2004103 ATTINY167",
    "2003215 ATTINY20",
    "2003206 ATTINY22",
    "2003210 ATTINY2313",
    "2003469 ATTINY4313",
    "2003211 ATTINY24",
    "2003211 ATTINY24A",
    "2003208 ATTINY25",
    "2003209 ATTINY26",
    "2003212 ATTINY261",
    "2003207 ATTINY28",
    "2003470 ATTINY40",
    "2003468 ATTINY43U",
    "2003463 ATTINY44",
    "2003463 ATTINY44A",
    "2003477 ATTINY441",
    "2003462 ATTINY45",
    "2003464 ATTINY461",
    "2003465 ATTINY48",
    "2003724 ATTINY84",
    "2003733 ATTINY841",
    "2003723 ATTINY85",
    "2003725 ATTINY861",
    "2003847 ATTINY87",
    "2003729 ATTINY88",
};

// Only text is lowered, so what must be given in lower case.
bool EndsWithNoCase(const QByteArray& text, const char* what)
{
    const QByteArray w(what);
    return text.size() >= w.size() && text.right(w.size()).toLower() == w;
}

}  // namespace

// Built on the first call and shared from then on; the language initialises a local static once,
// even when several threads arrive together.
const QStringList& AvrSignatureTable()
{
    static const QStringList table = [] {
        QStringList rows;
        for (const char* row : kSignatureRows)
            rows << QString::fromLatin1(row);
        return rows;
    }();
    return table;
}

QString AvrPartNameOfSignature(const QString& hexSignature)
{
    bool ok = false;
    const qulonglong value = hexSignature.trimmed().toULongLong(&ok, 16);
    // The rows hold decimal text, so the hexadecimal value is converted before comparing: "1e9502"
    // becomes 2004226, which ATMEGA32 and ATMEGA32A share, and the earlier row wins. Unreadable
    // text becomes 0, which no row has.
    const QString number = QString::number(ok ? value : 0);
    for (const QString& row : AvrSignatureTable()) {
        const qsizetype space = row.indexOf(QLatin1Char(' '));
        if (row.left(space) == number)
            return row.mid(space + 1);
    }
    return QString();
}

TAvrDudeConsoleParser::TAvrDudeConsoleParser(const QString& expectedMcu) : FExpectedMcu(expectedMcu.toUpper()) {}

// FSignature is left alone, so a signature read in one pass is still known in the next.
void TAvrDudeConsoleParser::StartPass(TTADaction action)
{
    FAction = action;
    FLine.clear();
    FError.clear();
    FStop = false;
    FWriting = false;
    FCount = 0;
}

bool TAvrDudeConsoleParser::Feed(const QByteArray& chunk)
{
    const int countBefore = FCount;
    // After a stop the rest of the chunk is dropped, and later chunks too until StartPass, so the
    // first error found is the one that stays.
    for (const char c : chunk) {
        if (FStop)
            break;
        // In a CR LF pair the LF ends an empty line, which matches none of the texts.
        if (c == '\n' || c == '\r') {
            const QByteArray line = FLine;
            FLine.clear();
            ReadLine(line);
            continue;
        }
        if (c == '\0')
            continue;
        // Counted ahead of the length cap, so progress still advances when the held line is full.
        if (FWriting && c == '#')
            ++FCount;
        if (FLine.size() < MaxHeldLine)
            FLine.append(c);
        // Tested after the append because the text to match includes the "|" itself. FWriting then
        // stays set until the next StartPass, so the marks of a later bar are counted too.
        if (FAction == adtUpload && c == '|' && EndsWithNoCase(FLine, "writing |")) {
            FWriting = true;
            FCount = 0;
        }
    }
    // Reports at most once per chunk, however many marks it held. Fifty marks make 100 percent: 25
    // give 50, and 60 give 120.
    if (FAction == adtUpload && FWriting && FCount != countBefore && OnProgress)
        OnProgress(FCount * 100 / 50);
    return FStop;
}

bool TAvrDudeConsoleParser::Finish()
{
    // Without this, an error printed last and without a line end would go unseen.
    if (!FStop && !FLine.isEmpty()) {
        const QByteArray line = FLine;
        FLine.clear();
        ReadLine(line);
    }
    return FStop;
}

bool TAvrDudeConsoleParser::ReadLine(const QByteArray& line)
{
    // Matching uses the lower case copy; the signature digits and the quoted error text are taken
    // from the line as printed.
    const QByteArray lower = line.toLower();
    // Printed on every pseudo-terminal by avrdude 7: harmless.
    if (lower.contains("ioctl(\"tiocmget\")"))
        return false;
    if (lower.contains(": device signature = 0x")) {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]+"));
        // Both copies have the same length, so an index found in lower also fits line. The 3 steps
        // over " 0x"; from "0x1e9502 (probably m32)" the expression then keeps "1e9502".
        const QString rest = QString::fromLatin1(line.mid(lower.indexOf(" 0x") + 3));
        FSignature = hex.match(rest).captured(0);
    }
    // The connected chip is named from the signature stored by an earlier line, or by this one
    // just above; if that is unknown, the name stays empty.
    if (lower.contains("expected signature")) {
        FError = QStringLiteral("Target MCU: ") + FExpectedMcu + QStringLiteral(", connected is: ") +
                 AvrPartNameOfSignature(FSignature);
        FStop = true;
    } else if (lower.contains("rc=-1")) {
        FError = QStringLiteral("Error while programming: rc=-1");
        FStop = true;
    } else if (lower.contains("error:") || lower.contains("failed")) {
        FError = QStringLiteral("Error while programming: \"") + QString::fromLocal8Bit(line) + QLatin1Char('"');
        FStop = true;
    }
    return FStop;
}
