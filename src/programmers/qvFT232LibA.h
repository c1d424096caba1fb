#pragma once
// qvFT232LibA: the FT232R's CBUS bit-bang pins on the shared device handle of D2XXUnit.
// In CBUS bit-bang mode (20h) the high nibble of the mask selects which of the four CBUS pins
// are outputs and the low nibble gives their levels; the pin read gives the four levels in
// its low nibble.
//
// The routines work on the device that is open (D2XX.Handle); the serial number argument
// only serves the blank test ("blank" = empty or only spaces). Errors are the driver's status
// where a routine returns one; the others ignore failures, as the pins then keep their state.
// Thread-safety: as D2XXUnit: the caller holds D2XXDeviceLock().
#include "programmers/D2XXUnit.h"

// Set_Device_Bit_Mode((direction & 0Fh) << 4 | (levels & 0Fh), 20h).
FT_STATUS CbusSetPins(quint8 direction, quint8 levels);
// The pin levels (Get_Device_Bit_Mode); the low nibble is CBUS0..CBUS3.
FT_STATUS CbusGetPins(quint8& levels);
// Makes pin (0 to 3) the only CBUS output, high for val 1 and low otherwise; any other pin
// makes all four pins inputs. Nothing for a blank serial.
void CbusSetSinglePin(const QString& serial, int pin, int val);
// Reads the levels, sets the bit of pin 0 to 3 (val 1) or clears it (any other val; another
// pin changes nothing), stores the new levels in levels and drives all four pins as outputs
// with them. A failed read starts from all levels low.
FT_STATUS CbusWritePin(const QString& serial, int pin, int val, quint8& levels);
// The four levels (low nibble); 0 for a blank serial or a failed read.
quint8 CbusReadPins(const QString& serial);
