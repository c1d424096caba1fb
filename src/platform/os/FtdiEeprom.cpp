/*
 * Converts between the raw EEPROM bytes of an FTDI chip and named fields, working only on the byte
 * arrays passed in. Decoding and the user-area lookup find each string through DescriptorAt, which
 * refuses a descriptor that does not hold together. Encoding works on a copy: it checks the input,
 * saves the old user area, writes the fixed fields, lays out strings and user area again, and
 * assigns the caller's image last. The checksum covers the bytes before it, so it is stored once
 * these are final.
 */
#include "platform/os/FtdiEeprom.h"

#include <algorithm>

namespace {

constexpr int ManufacturerPointer = 0x0E;
constexpr int ProductPointer = 0x10;
constexpr int SerialPointer = 0x12;
constexpr int RTypeStringStart = 0x18;
constexpr int MaxStringDescriptorBytes = 254;

quint8 Byte(const QByteArray& image, int offset)
{
    return quint8(image.at(offset));
}

quint16 Word(const QByteArray& image, int offset)
{
    return quint16(Byte(image, offset) | (Byte(image, offset + 1) << 8));
}

void SetWord(QByteArray& image, int offset, quint16 value)
{
    image[offset] = char(value & 0xFF);
    image[offset + 1] = char(value >> 8);
}

struct Descriptor {
    int Offset = 0;
    int Length = 0;
    bool Valid = false;
};

// The string descriptor named by the pointer pair at pointerOffset. The offset byte carries
// 0x80 on 128-byte images; masking with the image size gives the byte position either way.
Descriptor DescriptorAt(const QByteArray& image, int pointerOffset)
{
    const int size = int(image.size());
    Descriptor descriptor;
    // The mask works because the image sizes are powers of two: on 128 bytes 0x98 & 0x7F gives
    // 0x18, on 256 bytes the offset byte passes unchanged.
    descriptor.Offset = Byte(image, pointerOffset) & (size - 1);
    descriptor.Length = Byte(image, pointerOffset + 1);
    // The range tests come first because the last two read at Offset. Ending before the checksum
    // word keeps DescriptorText inside the image and the user-area size from going negative; the
    // descriptor's own header must repeat the length of the pointer pair and carry the string type
    // 3.
    descriptor.Valid = descriptor.Length >= 2 && descriptor.Offset >= 0x0A &&
                       descriptor.Offset + descriptor.Length <= size - 2 &&
                       Byte(image, descriptor.Offset) == descriptor.Length && Byte(image, descriptor.Offset + 1) == 3;
    return descriptor;
}

QByteArray DescriptorText(const QByteArray& image, const Descriptor& descriptor)
{
    QByteArray text;
    if (!descriptor.Valid)
        return text;
    for (int i = descriptor.Offset + 2; i + 1 < descriptor.Offset + descriptor.Length; i += 2)
        text.append(char(Byte(image, i)));
    return text;
}

QByteArray MakeDescriptor(const QByteArray& text)
{
    QByteArray descriptor;
    // The length byte has room for 126 characters (254 bytes); 127 would make 256 and wrap to 0
    // here, so FtdiEepromEncode tests the real array size before using the result.
    descriptor.append(char(2 + 2 * text.size()));
    descriptor.append(char(3));
    for (const char c : text) {
        descriptor.append(c);
        descriptor.append(char(0));
    }
    return descriptor;
}

void SetBit(QByteArray& image, int offset, quint8 bit, bool on)
{
    quint8 value = Byte(image, offset);
    value = on ? quint8(value | bit) : quint8(value & ~bit);
    image[offset] = char(value);
}

} // namespace

int FtdiEepromSize(quint32 deviceType)
{
    switch (deviceType) {
    case FtdiDevice2232H:
    case FtdiDevice4232H:
    case FtdiDevice232H:
    case FtdiDeviceX:
        return 256;
    default:
        return 128;
    }
}

quint16 FtdiEepromChecksum(const QByteArray& image)
{
    quint16 checksum = 0xAAAA;
    // The bound stops before the last word, so the stored checksum does not enter its own
    // calculation: 128 bytes give 63 rounds, and an all-zero image ends at 0x5555.
    for (int offset = 0; offset + 2 < image.size(); offset += 2) {
        checksum ^= Word(image, offset);
        checksum = quint16((checksum << 1) | (checksum >> 15));
    }
    return checksum;
}

void FtdiEepromStoreChecksum(QByteArray& image)
{
    if (image.size() >= 2)
        SetWord(image, int(image.size()) - 2, FtdiEepromChecksum(image));
}

bool FtdiEepromIsBlank(const QByteArray& image)
{
    return std::all_of(image.begin(), image.end(), [](char c) { return quint8(c) == 0xFF; });
}

bool FtdiEepromDecode(const QByteArray& image, quint32 deviceType, FtdiEepromData& data)
{
    if (image.size() < FtdiEepromSize(deviceType) || FtdiEepromIsBlank(image))
        return false;
    // Starting from a fresh structure leaves the R-type fields at their defaults for other chips,
    // instead of keeping what data held before.
    FtdiEepromData decoded;
    decoded.VendorId = Word(image, 0x02);
    decoded.ProductId = Word(image, 0x04);
    decoded.SelfPowered = Byte(image, 0x08) & 0x40;
    decoded.RemoteWakeup = Byte(image, 0x08) & 0x20;
    decoded.MaxPower = quint16(Byte(image, 0x09) * 2);
    decoded.Manufacturer = DescriptorText(image, DescriptorAt(image, ManufacturerPointer));
    decoded.Description = DescriptorText(image, DescriptorAt(image, ProductPointer));
    decoded.SerialNumber = DescriptorText(image, DescriptorAt(image, SerialPointer));
    decoded.ManufacturerId = decoded.SerialNumber.left(2);
    if (deviceType == FtdiDevice232R) {
        decoded.UseExternalOscillator = Byte(image, 0x00) & 0x02;
        decoded.HighDriveIOs = Byte(image, 0x00) & 0x04;
        decoded.PullDownEnabled = Byte(image, 0x0A) & 0x04;
        decoded.SerialNumberEnabled = Byte(image, 0x0A) & 0x08;
        decoded.InvertBits = Byte(image, 0x0B);
        decoded.Cbus = {quint8(Byte(image, 0x14) & 0x0F), quint8(Byte(image, 0x14) >> 4),
                        quint8(Byte(image, 0x15) & 0x0F), quint8(Byte(image, 0x15) >> 4),
                        quint8(Byte(image, 0x16) & 0x0F)};
    }
    data = decoded;
    return true;
}

FtdiUserArea FtdiEepromUserArea(const QByteArray& image)
{
    FtdiUserArea area;
    if (image.size() < 128)
        return area;
    int end = 0;
    for (const int pointer : {ManufacturerPointer, ProductPointer, SerialPointer}) {
        const Descriptor descriptor = DescriptorAt(image, pointer);
        if (!descriptor.Valid)
            return area;
        // Taking the furthest end makes the order of the strings irrelevant. With descriptors of
        // 10, 32 and 18 bytes from 0x18 on, the end is 84 and a 128-byte image has 128 - 2 - 84 =
        // 42 bytes of user area.
        end = std::max(end, descriptor.Offset + descriptor.Length);
    }
    area.Start = end;
    area.Size = int(image.size()) - 2 - end;
    return area;
}

FtdiStatus FtdiEepromEncode(QByteArray& image, quint32 deviceType, const FtdiEepromData& data)
{
    if (deviceType != FtdiDevice232R)
        return FtdiOtherError;
    const int size = FtdiEepromSize(deviceType);
    for (const quint8 option : data.Cbus) {
        if (option > 13)
            return FtdiInvalidParameter;
    }
    QByteArray result = image;
    QByteArray userArea;
    if (result.size() != size || FtdiEepromIsBlank(result)) {
        result = QByteArray(size, '\0');
        SetWord(result, 0x06, 0x0600); // device release of R-type chips
        SetWord(result, 0x0C, 0x0200); // USB 2.0
    } else {
        // Saved before the strings move, as its position follows from the old descriptors. If
        // these are not valid, the size is 0 and nothing is carried over.
        const FtdiUserArea area = FtdiEepromUserArea(result);
        userArea = result.mid(area.Start, area.Size);
    }

    const QByteArray strings[] = {MakeDescriptor(data.Manufacturer), MakeDescriptor(data.Description),
                                  MakeDescriptor(data.SerialNumber)};
    int offset = RTypeStringStart;
    for (const QByteArray& descriptor : strings) {
        if (descriptor.size() > MaxStringDescriptorBytes)
            return FtdiInvalidParameter;
        offset += int(descriptor.size());
    }
    // The strings share the 102 bytes between 0x18 and the checksum; three two-byte headers leave
    // 96, so 48 characters in all.
    if (offset > size - 2)
        return FtdiInvalidParameter;

    SetWord(result, 0x02, data.VendorId);
    SetWord(result, 0x04, data.ProductId);
    // USB wants 0x80 set in the configuration attributes. The two option bits are cleared first so
    // that a false field also removes an old setting.
    quint8 attributes = quint8((Byte(result, 0x08) & ~0x60) | 0x80);
    if (data.SelfPowered)
        attributes |= 0x40;
    if (data.RemoteWakeup)
        attributes |= 0x20;
    result[0x08] = char(attributes);
    // Capped at 500 mA, so the halved value is at most 250 and fits the byte; 90 mA is stored as
    // 45, and an odd value loses 1 mA.
    result[0x09] = char(std::min(data.MaxPower, quint16(500)) / 2);
    SetBit(result, 0x00, 0x02, data.UseExternalOscillator);
    SetBit(result, 0x00, 0x04, data.HighDriveIOs);
    SetBit(result, 0x0A, 0x04, data.PullDownEnabled);
    SetBit(result, 0x0A, 0x08, data.SerialNumberEnabled);
    result[0x0B] = char(data.InvertBits);
    result[0x14] = char(data.Cbus[0] | (data.Cbus[1] << 4));
    result[0x15] = char(data.Cbus[2] | (data.Cbus[3] << 4));
    result[0x16] = char(data.Cbus[4]);

    // The strings and then the user area are laid out anew behind the fixed fields.
    std::fill(result.begin() + RTypeStringStart, result.end(), '\0');
    offset = RTypeStringStart;
    const int pointers[] = {ManufacturerPointer, ProductPointer, SerialPointer};
    for (int i = 0; i < 3; ++i) {
        result[pointers[i]] = char(offset | 0x80);
        result[pointers[i] + 1] = char(strings[i].size());
        result.replace(offset, int(strings[i].size()), strings[i]);
        offset += int(strings[i].size());
    }
    const int userAreaSize = size - 2 - offset;
    // Both lengths are cut to the same number of bytes, so replace overwrites in place and the
    // image keeps its size.
    result.replace(offset, std::min(int(userArea.size()), userAreaSize), userArea.left(userAreaSize));
    FtdiEepromStoreChecksum(result);
    image = result;
    return FtdiOk;
}

FtdiStatus FtdiEepromWriteUserArea(QByteArray& image, const quint8* data, quint32 size)
{
    const FtdiUserArea area = FtdiEepromUserArea(image);
    // Without valid descriptors the area has size 0, so any non-empty write is refused here before
    // the image is touched.
    if (size > quint32(area.Size))
        return FtdiInvalidParameter;
    for (quint32 i = 0; i < size; ++i)
        image[area.Start + int(i)] = char(data[i]);
    FtdiEepromStoreChecksum(image);
    return FtdiOk;
}
