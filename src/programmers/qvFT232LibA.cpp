/*
 * Drives and reads the four CBUS pins of the open FT232R by packing direction and levels into one
 * bit-bang mask.
 */
#include "programmers/qvFT232LibA.h"

namespace {

bool IsBlank(const QString& serial)
{
    return serial.trimmed().isEmpty();
}

quint8 PinBit(int pin)
{
    return pin >= 0 && pin <= 3 ? quint8(1 << pin) : 0;
}

} // namespace

FT_STATUS CbusSetPins(quint8 direction, quint8 levels)
{
    return Set_Device_Bit_Mode(quint8(((direction & 0x0F) << 4) | (levels & 0x0F)), FtdiBitModeCbusBitBang);
}

FT_STATUS CbusGetPins(quint8& levels)
{
    return Get_Device_Bit_Mode(levels);
}

void CbusSetSinglePin(const QString& serial, int pin, int val)
{
    if (IsBlank(serial))
        return;
    const quint8 bit = PinBit(pin);
    // Pin 2 with val 1 gives direction 04h and levels 04h, so CbusSetPins sends the mask 44h.
    CbusSetPins(bit, val == 1 ? bit : 0);
}

FT_STATUS CbusWritePin(const QString& serial, int pin, int val, quint8& levels)
{
    Q_UNUSED(serial);
    quint8 present = 0;
    if (CbusGetPins(present) != FT_OK)
        present = 0;
    present &= 0x0F;
    const quint8 bit = PinBit(pin);
    // With 0Fh read, clearing pin 1 gives 0Dh; the other bits go back as they were read.
    present = val == 1 ? quint8(present | bit) : quint8(present & ~bit);
    levels = present;
    return CbusSetPins(0x0F, present);
}

quint8 CbusReadPins(const QString& serial)
{
    if (IsBlank(serial))
        return 0;
    quint8 levels = 0;
    if (CbusGetPins(levels) != FT_OK)
        return 0;
    return levels & 0x0F;
}
