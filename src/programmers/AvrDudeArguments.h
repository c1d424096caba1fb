#pragma once
// The avrdude argument strings of the firmware page's programmer path: fuses, flash and lock
// bits for the chosen chip through the chosen programmer.
//
// Thread-safety: every routine may run on any thread.
#include <QString>

struct TAvrDudeArguments {
    QString FuseBits;  // AvrFuseBits
    QString Flash;     // AvrDudeParams
    QString LockBits;  // AvrLockBits
};

// chipTag: 0 ATmega32, 1 ATmega644P, 2 ATmega1284P. programmerName: the programmer box's text
// ("ZEP-USBASP", "ZEP-FT232R", anything else gives no programmer). hexPath: the bootloader
// image, quoted in the flash string. toolMajorVersion: the avrdude found (0 when unknown).
TAvrDudeArguments BuildAvrDudeArguments(int chipTag, const QString& programmerName, const QString& hexPath,
                                        int toolMajorVersion);

// The major version in avrdude's usage text (its last line "avrdude version 7.1, URL: ..."),
// 0 when there is none.
int AvrDudeMajorVersion(const QString& usageText);

// Runs the tool with "-?" and reads the major version from its usage text; 0 when the tool
// does not start or names no version within waitMs (a tool still running then is stopped).
int AvrDudeToolMajorVersion(const QString& toolPath, int waitMs = 5000);
