#pragma once
// Text, tick and byte-order helpers shared by the serial port class, the socket library, the
// board reply parser and the bootloader code.
//
// "Text" is the UTF-16 QString; "byte text" is the 8-bit QByteArray as it travels on the wire.
// Positions are 1-based. "Space" means the single character U+0020: no other white space is
// trimmed (a tab around a token stays).
//
// Thread-safety: every routine is pure (no state, no locks) and may be called on any thread.
// None of them throws.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

class TStream;

// Suspends the calling thread for ms milliseconds (nothing for ms <= 0).
void SleepMilliseconds(int ms);

// A 32-bit millisecond tick from the monotonic clock; it wraps after about 49.7 days, so
// compare two ticks with TickDistance only.
std::uint32_t ReadMillisecondTick();

// Milliseconds from the tick oldTick to the tick newTick, correct across one wrap-around of
// the 32-bit counter (0xFFFFFF00 to 0x100 is 512).
std::uint32_t TickDistance(std::uint32_t oldTick, std::uint32_t newTick);

// Two bytes, high byte first.
QByteArray EncodeWordBE(std::uint16_t value);
// The 16-bit value of the bytes at index and index + 1 (1-based), high byte first; a byte
// beyond the end of the text reads as 0.
std::uint16_t DecodeWordBE(const QByteArray& bytes, int index);
// Four bytes, most significant first.
QByteArray EncodeLongBE(std::uint32_t value);
// The value with its four bytes in reverse order.
std::uint32_t SwapLongBytes(std::uint32_t value);

// Leading, trailing or both kinds of spaces removed (U+0020 / byte 0x20 only).
QString TrimSpacesLeft(const QString& text);
QString TrimSpacesRight(const QString& text);
QString TrimSpaces(const QString& text);
QByteArray TrimSpacesLeft(const QByteArray& text);
QByteArray TrimSpacesRight(const QByteArray& text);
QByteArray TrimSpaces(const QByteArray& text);

// The text before the first occurrence of delimiter; the whole text when it does not occur
// (an empty delimiter never occurs).
QString TextBeforeDelimiter(const QString& text, const QString& delimiter);
QByteArray TextBeforeDelimiter(const QByteArray& text, const QByteArray& delimiter);
// The text after the first occurrence of delimiter (the delimiter excluded); the whole text
// when it does not occur (an empty delimiter never occurs).
QString TextAfterDelimiter(const QString& text, const QString& delimiter);
QByteArray TextAfterDelimiter(const QByteArray& text, const QByteArray& delimiter);

// Cuts the first token off source: returns the text before the first delimiter and leaves
// the text after it in source. When the delimiter does not occur (or is empty) the whole
// source is the token and source becomes empty. CutTokenRaw keeps spaces; CutToken trims
// spaces from both the token and the rest. So " a , b" cut at "," gives "a" and leaves "b";
// ",x" gives "" and leaves "x"; "abc" gives "abc" and leaves "".
QString CutTokenRaw(QString& source, const QString& delimiter);
QString CutToken(QString& source, const QString& delimiter);
QByteArray CutTokenRaw(QByteArray& source, const QByteArray& delimiter);
QByteArray CutToken(QByteArray& source, const QByteArray& delimiter);

// The binary digits of value, most significant first, left-padded with "0" to width
// (0..255); wider values keep all digits (300 with width 8 is "100101100"); 0 is "0".
// A negative value gives its magnitude's digits with every "1" shown as "0".
QString FormatBinaryDigits(int value, int width);
// The value of the leading run of "0"/"1" digits; the first other character ends the scan.
int ParseBinaryDigits(const QString& text);

// Every occurrence of search replaced by replacement, scanning on after each replacement.
// An empty text gives an empty result; an empty search gives the text unchanged.
QByteArray ReplaceAllAnsi(const QByteArray& text, const QByteArray& search, const QByteArray& replacement);

// The 1-based position of the first CR or LF, or -1 when there is none. terminator receives
// the line break found there: CR, LF, or the pair CR LF / LF CR when the other character of
// the pair follows at once; it is empty when there is none.
int FindLineBreak(const QByteArray& text, QByteArray& terminator);

// pointer + count bytes.
inline const void* AdvancePointer(const void* pointer, std::ptrdiff_t count)
{
    return static_cast<const char*>(pointer) + count;
}
inline void* AdvancePointer(void* pointer, std::ptrdiff_t count)
{
    return static_cast<char*>(pointer) + count;
}

// Number of occurrences of character in text.
int CountChar(const QString& text, QChar character);
int CountChar(const QByteArray& text, char character);

// Writes the bytes of text to stream at its position (a short write is not reported).
void WriteTextToStream(TStream& stream, const QByteArray& text);
