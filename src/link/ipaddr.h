#pragma once
// IP address literals: tells IPv4 and IPv6 literals from host names and converts them
// between text and byte forms. The socket classes use these to choose the address family
// before resolving a name and to build SOCKS and multicast requests.
//
// These follow their own rules, not those of inet_pton/inet_ntop: spaces around the parts of
// a literal are ignored, octets may carry leading zeros ("010.1.1.1" is decimal 10), an IPv6
// literal may carry a hexadecimal "%scope" on its last group, and IPv6 output compresses the
// first longest run of zero groups even when it is a single group.
//
// Thread-safety: pure functions (no state, no locks), callable on any thread; none throws.
#include <QByteArray>
#include <QString>
#include <cstdint>

// True when the text is one to any number of decimal digits whose value is 0 to 255.
bool IsOctetText(const QString& text);

// True for four octet texts separated by "." (spaces around each part ignored):
// "1.2.3.4" and "010.1.1.1" are True; "256.1.1.1", "1.2.3" and "1.2.3.4.5" are False.
bool IsIPv4Text(const QString& text);

// True for an IPv6 literal of two to eight colon-separated hexadecimal groups 0..FFFF with at
// most one "::" gap, the last group non-empty and optionally carrying "%" and a hexadecimal
// scope 0..FFFF. "::" is True as a whole. So "::1", "fe80::1%12" and "1:2" are True;
// "1", "1:", "1::2::3" and "::ffff:1.2.3.4" (embedded IPv4) are False.
bool IsIPv6Text(const QString& text);

// Four bytes in text order from the four "."-separated parts; a part that is no number is 0,
// and each number keeps its low 8 bits.
QByteArray IPv4ToRawBytes(const QString& text);

// The address as a number, first part most significant ("192.168.1.2" is 0xC0A80102);
// a part that is no number counts 0.
std::uint32_t IPv4ToNumber(const QString& text);

// The text with each "::" replaced by the zero groups it stands for ("1::2" becomes
// "1:0:0:0:0:0:0:2", "::1" becomes "0:0:0:0:0:0:0:1"). Empty in, empty out; a text with
// more than 7 colons gives an empty result.
QByteArray ExpandIPv6Text(const QByteArray& text);

// The 16 bytes of an IPv6 literal (eight big-endian groups). A text that does not expand, or
// that has a ninth group or a group that is not hexadecimal 0..FFFF, gives 16 zero bytes.
QByteArray IPv6TextToBytes(const QString& text);

// The IPv6 text of 16 bytes (missing bytes read as 0): lower-case hexadecimal groups without
// leading zeros, the first longest run of zero groups (one group counts) written as "::".
// 2001:db8:0:0:1:0:0:1 gives "2001:db8::1:0:0:1", 1:0:0:0:0:0:0:0 gives "1::", and the
// all-zero address gives "::0".
QString IPv6BytesToText(const QByteArray& bytes);
