#pragma once
// The EEPROM image of an FTDI chip as bytes: decoding it into FtdiEepromData, programming
// fields back into it, its user area and its checksum. Pure functions on a QByteArray; the
// real backend reads and writes the image word by word, this file knows the layout.
//
// Layout (little-endian words): 0x02 vendor id, 0x04 product id, 0x08 configuration
// attributes (0x40 self powered, 0x20 remote wake-up), 0x09 maximum power in 2 mA units,
// 0x0E..0x13 offset and byte length of the manufacturer, product and serial string
// descriptors; R-type chips also keep 0x00 (0x02 external oscillator, 0x04 high-drive I/O),
// 0x0A (0x04 pull-downs in suspend, 0x08 serial number enabled), 0x0B inversion bits and the
// CBUS0..CBUS4 options in the nibbles of 0x14..0x16. The string descriptors follow (length
// byte, 3, UTF-16LE text); the user area is the rest up to the checksum, the last word.
//
// Error model: functions answer false or an FtdiStatus and leave the image unchanged on
// failure. Thread-safety: no shared state.
#include "platform/os/FtdiBackend.h"

// Bytes of the image for a chip type: 128 for AM, BM and R-type chips, 256 for the others.
int FtdiEepromSize(quint32 deviceType);

// The checksum of the image: 0xAAAA, then for every word but the last: xor with the word,
// rotate left by one bit.
quint16 FtdiEepromChecksum(const QByteArray& image);
// Stores the checksum in the image's last word.
void FtdiEepromStoreChecksum(QByteArray& image);
// True when every byte is 0xFF (an erased EEPROM).
bool FtdiEepromIsBlank(const QByteArray& image);

// Decodes the fields of FtdiEepromData; false for a blank image or one shorter than the
// chip's size.
bool FtdiEepromDecode(const QByteArray& image, quint32 deviceType, FtdiEepromData& data);

// The user area: from the end of the last string descriptor to the checksum. Size 0 when the
// descriptors are not valid (an erased image).
struct FtdiUserArea {
    int Start = 0;
    int Size = 0;
};
FtdiUserArea FtdiEepromUserArea(const QByteArray& image);

// Programs data into the image of an R-type chip: the identity, power, R-type options,
// CBUS options and the three strings (laid out anew after the fixed fields); the user area's
// contents move behind the strings (cut when the area shrinks, zero-filled when it grows);
// the checksum is renewed. Every other byte is kept. An erased image starts from zeros.
// FtdiOtherError for other chip types; FtdiInvalidParameter when the strings do not fit or a
// CBUS option is above 13.
FtdiStatus FtdiEepromEncode(QByteArray& image, quint32 deviceType, const FtdiEepromData& data);

// Writes size bytes at the start of the user area and renews the checksum;
// FtdiInvalidParameter when size exceeds the area.
FtdiStatus FtdiEepromWriteUserArea(QByteArray& image, const quint8* data, quint32 size);
