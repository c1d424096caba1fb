#pragma once
// Base64 codecs over byte texts with a choice of alphabet: the standard alphabet with "="
// padding, and the modified alphabet with "," in place of "/" that the UTF-7 conversion uses.
//
// Thread-safety: pure functions (no state, no locks), callable on any thread; none throws.
#include <QByteArray>
#include <array>
#include <cstdint>

// A table of 96 six-bit values indexed by character code - 33; a value of 64
// or more marks a character that is not part of the alphabet.
using TBase64ReverseTable = std::array<std::uint8_t, 96>;

// Encodes each group of three bytes as four characters of alphabet. A short last group gives
// the value 64 for each missing character; alphabet's 65th character (when it has one) is
// written for 64, so a 64-character alphabet writes no padding.
QByteArray EncodeTriplets(const QByteArray& data, const QByteArray& alphabet);

// Decodes groups of four characters by their position in alphabet: a character past the end
// of the text counts as 64 (ends the group), a character not in alphabet counts as 0. A group
// gives one byte, a second unless its third value is 64, a third unless its fourth is 64.
QByteArray DecodeQuadsByTable(const QByteArray& text, const QByteArray& alphabet);

// Decodes by a reverse table, skipping characters outside codes 33..127 and every character
// whose value is 64 or more (padding, line breaks, anything outside the alphabet). Every four
// values give three bytes; three values left at the end give two bytes, two give one.
QByteArray DecodeQuadsByIndex(const QByteArray& text, const TBase64ReverseTable& reverseTable);

// Standard Base64 with "=" padding: "ab" encodes as "YWI=", "abc" as "YWJj".
QByteArray EncodeBase64Text(const QByteArray& data);
// Decodes standard Base64, ignoring padding and characters outside the alphabet.
QByteArray DecodeBase64Text(const QByteArray& text);

// Base64 with "," in place of "/" and "=" padding.
QByteArray EncodeBase64Modified(const QByteArray& data);
// Decodes the modified alphabet by position; a character outside it decodes as value 0.
QByteArray DecodeBase64Modified(const QByteArray& text);
