// The FTDI EEPROM image codec: decoding, programming, the user area and the checksum, checked
// against a hand-built FT232R image and a reference checksum written out here.
#include "platform/os/FtdiEeprom.h"

#include <gtest/gtest.h>

namespace {

// The checksum as the chips define it: start at AAAAh; per word but the last, xor it in and
// rotate the 16 bits left by one.
quint16 ReferenceChecksum(const QByteArray& image)
{
    // 32 bits wide, so the bit shifted out at the top is still there to be wrapped round. A first
    // word of zero turns AAAAh into 15554h | 1, masked to 5555h.
    quint32 sum = 0xAAAA;
    // Stops before the last word, which holds the checksum itself: a 128-byte image gives 63 words
    // to sum.
    for (int i = 0; i < image.size() / 2 - 1; ++i) {
        // Words are stored low byte first. The quint8 casts matter where char is signed: A0h would
        // otherwise widen to FFFFFFA0h and spoil the upper bits.
        sum ^= quint8(image[2 * i]) | (quint8(image[2 * i + 1]) << 8);
        sum = ((sum << 1) | (sum >> 15)) & 0xFFFF;
    }
    return quint16(sum);
}

// Recomputes the sum over the image and compares it with the last word, so it depends on
// ReferenceChecksum and not on the codec under test.
bool ChecksumHolds(const QByteArray& image)
{
    const int last = int(image.size()) - 2;
    return (quint8(image[last]) | (quint8(image[last + 1]) << 8)) == ReferenceChecksum(image);
}

// Builds a USB string descriptor: total length, type 3, then each character as a 16-bit unit with
// a zero upper byte. "FTDI" takes 2 + 2 * 4 = 10 bytes. One input byte becomes one character, so
// this suits Latin-1 text but not multi-byte UTF-8.
QByteArray Descriptor(const char* text)
{
    QByteArray descriptor;
    descriptor.append(char(2 + 2 * qstrlen(text)));
    descriptor.append(char(3));
    for (const char* c = text; *c; ++c) {
        descriptor.append(*c);
        descriptor.append('\0');
    }
    return descriptor;
}

// An FT232R image: FTDI's identity, 90 mA bus power, high-drive I/O, external oscillator
// bit, serial number enabled, CBUS options 3, 2, 0, 1, 5, strings at 18h, and a user area
// that starts with the text "ZEP".
QByteArray Ft232rImage()
{
    QByteArray image(128, '\0');
    image[0x00] = char(0x04 | 0x02 | 0x08);
    image[0x02] = char(0x03);
    image[0x03] = char(0x04);
    image[0x04] = char(0x01);
    image[0x05] = char(0x60);
    image[0x06] = char(0x00);
    image[0x07] = char(0x06);
    // In the USB attributes byte 80h is the reserved bit that is set, 20h is remote wakeup, and
    // the clear 40h bit means bus powered.
    image[0x08] = char(0xA0);
    // The current is stored in units of 2 mA, so 45 decodes as 90.
    image[0x09] = char(45);
    // 08h enables the serial number. 01h belongs to no decoded field and is set so that the
    // programming test can see it survive.
    image[0x0A] = char(0x08 | 0x01);
    image[0x0B] = char(0x11);
    image[0x0C] = char(0x00);
    image[0x0D] = char(0x02);
    // Two CBUS options share a byte, the lower one in the low half: 23h gives 3 and 2, 10h gives 0
    // and 1, and 05h gives 5 for the last pin.
    image[0x14] = char(0x23);
    image[0x15] = char(0x10);
    image[0x16] = char(0x05);
    // A value other than zero, so an encoder that cleared this byte while writing the fifth CBUS
    // option would be caught.
    image[0x17] = char(0x5A);
    int offset = 0x18;
    const int pointers[] = {0x0E, 0x10, 0x12};
    const char* texts[] = {"FTDI", "FT232R USB UART", "A1B2C3D4"};
    for (int i = 0; i < 3; ++i) {
        const QByteArray descriptor = Descriptor(texts[i]);
        // Each pointer is an offset with the top bit set, followed by the descriptor's length. The
        // three strings start at 18h, 22h and 42h, which gives 98h, A2h and C2h.
        image[pointers[i]] = char(0x80 | offset);
        image[pointers[i] + 1] = char(descriptor.size());
        // Replaces as many bytes as it inserts, so the image stays 128 bytes long and the checksum
        // stays at 126.
        image.replace(offset, int(descriptor.size()), descriptor);
        offset += int(descriptor.size());
    }
    image.replace(offset, 4, QByteArray("\x03ZEP", 4));
    // Must come after all other bytes are in place, since the sum covers everything before the
    // last word.
    const quint16 checksum = ReferenceChecksum(image);
    image[126] = char(checksum & 0xFF);
    image[127] = char(checksum >> 8);
    return image;
}

// Where the strings of Ft232rImage end: 18h + 10 + 32 + 18 bytes.
constexpr int Ft232rUserAreaStart = 0x18 + 10 + 32 + 18;

} // namespace

TEST(FtdiEeprom, DecodesAnFt232rImage)
{
    FtdiEepromData data;
    ASSERT_TRUE(FtdiEepromDecode(Ft232rImage(), FtdiDevice232R, data));
    EXPECT_EQ(data.VendorId, 0x0403);
    EXPECT_EQ(data.ProductId, 0x6001);
    EXPECT_EQ(data.Manufacturer, "FTDI");
    EXPECT_EQ(data.Description, "FT232R USB UART");
    EXPECT_EQ(data.SerialNumber, "A1B2C3D4");
    // The image has no field of its own for this; the expected value is the first two characters
    // of the serial number.
    EXPECT_EQ(data.ManufacturerId, "A1");
    EXPECT_EQ(data.MaxPower, 90);
    EXPECT_FALSE(data.SelfPowered);
    EXPECT_TRUE(data.RemoteWakeup);
    EXPECT_TRUE(data.HighDriveIOs);
    EXPECT_TRUE(data.UseExternalOscillator);
    EXPECT_TRUE(data.SerialNumberEnabled);
    EXPECT_FALSE(data.PullDownEnabled);
    EXPECT_EQ(data.InvertBits, 0x11);
    EXPECT_EQ(data.Cbus, (std::array<quint8, 5>{3, 2, 0, 1, 5}));
    EXPECT_EQ(FtdiEepromChecksum(Ft232rImage()), ReferenceChecksum(Ft232rImage()));
}

TEST(FtdiEeprom, TheUserAreaLiesBetweenTheStringsAndTheChecksum)
{
    const FtdiUserArea area = FtdiEepromUserArea(Ft232rImage());
    EXPECT_EQ(area.Start, Ft232rUserAreaStart);
    // The strings end at 84 and the checksum starts at 126, which leaves 42 bytes.
    EXPECT_EQ(area.Size, 126 - Ft232rUserAreaStart);

    // An erased EEPROM has no valid descriptors: no user area and nothing to decode.
    const QByteArray blank(128, char(0xFF));
    EXPECT_EQ(FtdiEepromUserArea(blank).Size, 0);
    FtdiEepromData data;
    EXPECT_FALSE(FtdiEepromDecode(blank, FtdiDevice232R, data));
    EXPECT_TRUE(FtdiEepromIsBlank(blank));
}

TEST(FtdiEeprom, WritingTheUserAreaRenewsTheChecksum)
{
    QByteArray image = Ft232rImage();
    // The closing zero is part of the data: sizeof counts six bytes, and the comparison below
    // gives its length explicitly because a plain C string would end at that zero.
    const quint8 text[] = {4, 'Z', 'E', 'P', '-', 0};
    ASSERT_EQ(FtdiEepromWriteUserArea(image, text, sizeof text), FtdiOk);
    EXPECT_EQ(image.mid(Ft232rUserAreaStart, 6), QByteArray("\x04ZEP-\0", 6));
    EXPECT_TRUE(ChecksumHolds(image));
    // Everything in front of the user area, strings and their pointers included, must come through
    // the write unchanged.
    EXPECT_EQ(image.left(Ft232rUserAreaStart), Ft232rImage().left(Ft232rUserAreaStart));

    const QByteArray before = image;
    // One byte more than the area holds, here 43. The write has to be refused as a whole, with
    // neither a shortened text nor a new checksum left in the image.
    const QByteArray tooLong(FtdiEepromUserArea(image).Size + 1, 'x');
    EXPECT_EQ(FtdiEepromWriteUserArea(image, reinterpret_cast<const quint8*>(tooLong.constData()),
                                      quint32(tooLong.size())),
              FtdiInvalidParameter);
    EXPECT_EQ(image, before);
}

TEST(FtdiEeprom, ProgrammingChangesTheGivenFieldsAndKeepsTheRest)
{
    const QByteArray original = Ft232rImage();
    FtdiEepromData data;
    ASSERT_TRUE(FtdiEepromDecode(original, FtdiDevice232R, data));
    data.Manufacturer = "KOVIX";
    // A0h is a single Latin-1 character outside ASCII and must come back as the same one byte. The
    // escape ends before the S, which is no hex digit.
    data.Description = "ZEP USB <->\xA0Serial";
    data.Cbus = {9, 10, 0, 2, 3};
    // Stored as 225 units of 2 mA, a byte above 127, so reading it back as a signed char would
    // give a wrong current.
    data.MaxPower = 450;
    data.HighDriveIOs = false;

    QByteArray image = original;
    ASSERT_EQ(FtdiEepromEncode(image, FtdiDevice232R, data), FtdiOk);
    FtdiEepromData decoded;
    ASSERT_TRUE(FtdiEepromDecode(image, FtdiDevice232R, decoded));
    EXPECT_EQ(decoded.Manufacturer, "KOVIX");
    EXPECT_EQ(decoded.Description, "ZEP USB <->\xA0Serial");
    EXPECT_EQ(decoded.SerialNumber, "A1B2C3D4");
    EXPECT_EQ(decoded.Cbus, (std::array<quint8, 5>{9, 10, 0, 2, 3}));
    EXPECT_EQ(decoded.MaxPower, 450);
    EXPECT_FALSE(decoded.HighDriveIOs);
    EXPECT_EQ(decoded.VendorId, 0x0403);
    EXPECT_TRUE(decoded.RemoteWakeup);
    EXPECT_TRUE(ChecksumHolds(image));
    // Bytes the fields do not cover are kept: the driver bit of 00h, the other bits of 0Ah,
    // the release and USB version words, the byte after the CBUS options.
    EXPECT_EQ(quint8(image[0x00]) & 0x08, 0x08);
    EXPECT_EQ(quint8(image[0x0A]) & 0x01, 0x01);
    EXPECT_EQ(image.mid(0x06, 2), original.mid(0x06, 2));
    EXPECT_EQ(image.mid(0x0C, 2), original.mid(0x0C, 2));
    EXPECT_EQ(image[0x17], original[0x17]);
    // The user area moved behind the new strings with its contents.
    const FtdiUserArea area = FtdiEepromUserArea(image);
    // The new strings take 12, 38 and 18 bytes, so the area starts at 92 instead of 84 and shrinks
    // by the same 8 bytes.
    EXPECT_EQ(area.Start, 0x18 + 12 + 38 + 18);
    EXPECT_EQ(image.mid(area.Start, 4), QByteArray("\x03ZEP", 4));
}

TEST(FtdiEeprom, ProgrammingRefusesWhatDoesNotFit)
{
    const QByteArray original = Ft232rImage();
    FtdiEepromData data;
    ASSERT_TRUE(FtdiEepromDecode(original, FtdiDevice232R, data));

    // One refusal: a change applied to otherwise valid data, the chip type passed to the encoder,
    // and the status it must return.
    struct Case {
        const char* name;
        std::function<void(FtdiEepromData&)> change;
        quint32 type;
        FtdiStatus expected;
    };
    // In the first case 40 characters need 82 bytes, so the strings would end at 24 + 10 + 82 + 18
    // = 134, past the checksum at 126. The last case leaves the data valid, so the chip type alone
    // causes the refusal, with a status of its own.
    const Case cases[] = {
        {"strings beyond the checksum", [](FtdiEepromData& d) { d.Description = QByteArray(40, 'D'); },
         FtdiDevice232R, FtdiInvalidParameter},
        {"CBUS option above 13", [](FtdiEepromData& d) { d.Cbus[0] = 14; }, FtdiDevice232R, FtdiInvalidParameter},
        {"not an R-type chip", [](FtdiEepromData&) {}, FtdiDeviceBM, FtdiOtherError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Data and image are copied afresh for each case, so one case's change cannot cause the
        // refusal of the next.
        FtdiEepromData changed = data;
        c.change(changed);
        QByteArray image = original;
        EXPECT_EQ(FtdiEepromEncode(image, c.type, changed), c.expected);
        // A refused call must leave the image byte for byte as it was, so the encoder may not
        // write fields before it has checked all of them.
        EXPECT_EQ(image, original);
    }
}

TEST(FtdiEeprom, ProgrammingAnErasedImageStartsFromZeros)
{
    QByteArray image(128, char(0xFF));
    FtdiEepromData data;
    data.VendorId = 0x0403;
    data.ProductId = 0x6001;
    data.Manufacturer = "KOVIX";
    data.Description = "ZEP";
    data.SerialNumber = "K1";
    ASSERT_EQ(FtdiEepromEncode(image, FtdiDevice232R, data), FtdiOk);
    FtdiEepromData decoded;
    ASSERT_TRUE(FtdiEepromDecode(image, FtdiDevice232R, decoded));
    EXPECT_EQ(decoded.Manufacturer, "KOVIX");
    EXPECT_EQ(decoded.SerialNumber, "K1");
    EXPECT_TRUE(ChecksumHolds(image));
    const FtdiUserArea area = FtdiEepromUserArea(image);
    // The area must read as zeros, not as the FFh bytes of the erased image: nothing of the old
    // content is carried over as user data.
    EXPECT_EQ(image.mid(area.Start, area.Size), QByteArray(area.Size, '\0'));
}
