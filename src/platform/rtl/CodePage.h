#pragma once
// "8-bit text" and text-file encodings.
//
// The board, the bootloader and the program's byte strings use Latin-1 both ways, so every
// byte value survives a round trip through QString (never the locale's multibyte
// conversion). Text files written "in the system code page" are read with a BOM and UTF-8
// check and written back in the encoding they came in.
//
// Thread-safety: every routine here is pure and may run on any thread.
#include <QByteArray>
#include <QString>

// The encodings of text files and string streams, after the class library's TEncoding.
enum class TEncoding {
    Default,           // reading: detect (BOM, else UTF-8 when valid, else ANSI); writing: see TStrings
    UTF8,              // UTF-8, preamble EF BB BF
    Unicode,           // UTF-16 little-endian, preamble FF FE
    BigEndianUnicode,  // UTF-16 big-endian, preamble FE FF
    ANSI               // the 8-bit code page: Latin-1, no preamble
};

// Single-byte code pages the program carries, keyed by their Windows code page number
// (1250, 1252, 437, 28592 for ISO 8859-2, 20866 for KOI8-R, 895 for Kamenicky, ...):
// 256 UTF-16 units, U+FFFD where a byte is undefined.
const char16_t* SingleByteCodePageTable(int codePage);   // nullptr for a code page not carried
// Undefined bytes give U+FFFD; a code page not carried reads as Latin-1.
QString StringFromCodePage(const QByteArray& bytes, int codePage);
// Each character becomes the first byte whose table entry it equals, else unmappable;
// U+FFFD table entries never match. A code page not carried writes Latin-1.
QByteArray CodePageFromString(const QString& text, int codePage, char unmappable = '?');
// The first byte whose entry in table equals unit, or -1 (never for U+FFFD).
int CodePageByteOf(const char16_t* table, char16_t unit);

// Bytes -> text, one character per byte (U+0000..U+00FF).
QString StringFromAnsi(const QByteArray& bytes);
// Text -> bytes, one byte per character; characters above U+00FF become '?'.
QByteArray AnsiFromString(const QString& text);

// UTF-8 both ways; invalid sequences decode to U+FFFD.
QString StringFromUtf8(const QByteArray& bytes);
QByteArray Utf8FromString(const QString& text);

// True when bytes is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). Empty input is valid.
bool IsValidUtf8(const QByteArray& bytes);

// The byte-order mark that starts a file in encoding (empty for ANSI and Default).
QByteArray EncodingPreamble(TEncoding encoding);

// What the start of a file says about its encoding.
struct TDetectedEncoding {
    TEncoding Encoding = TEncoding::ANSI;  // never Default
    int PreambleLength = 0;                // length of the BOM found, 0 when none
};

// Detection of the "system code page" rule: a UTF-8 BOM gives UTF8, a UTF-16 BOM gives
// Unicode or BigEndianUnicode, bytes that are valid UTF-8 give UTF8 (no BOM), anything else
// ANSI.
TDetectedEncoding DetectEncoding(const QByteArray& bytes);

// Decodes bytes in encoding. A preamble of that encoding at the start is skipped; Default
// detects the encoding first (detected, when given, receives what was found).
QString DecodeText(const QByteArray& bytes, TEncoding encoding, TDetectedEncoding* detected = nullptr);

// Encodes text in encoding (Default is taken as UTF8), with the encoding's preamble first
// when withPreamble is set.
QByteArray EncodeText(const QString& text, TEncoding encoding, bool withPreamble);
