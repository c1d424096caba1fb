// The avrdude argument strings, checked character by character, and the version read from
// the tool's usage text.
#include "programmers/AvrDudeArguments.h"

#include <gtest/gtest.h>

namespace {

struct ArgsCase {
    int chipTag;
    const char* programmer;
    int version;
    const char* fuses;
    const char* flash;
    const char* lock;
};

TEST(AvrDudeArgumentsTest, StringsByChipProgrammerAndVersion)
{
    const ArgsCase cases[] = {
        {1, "ZEP-USBASP", 7,
         " -p atmega644p -c USBASP   -B 93  -e -V  -U lfuse:w:0xFF:m -U hfuse:w:0xDE:m -U efuse:w:0xFF:m ",
         " -p atmega644p -c USBASP   -B 0.5    -V -U flash:w:\"H\":i ",
         " -p atmega644p -c USBASP   -B 0.5  -V  -U lock:w:0x3C:m"},
        {0, "ZEP-FT232R", 7, " -p atmega32 -c ZEP-FT232R -P ft0   -B 2400  -e -V  -U lfuse:w:0xBF:m -U hfuse:w:0xCE:m ",
         " -p atmega32 -c ZEP-FT232R -P ft0      -V -U flash:w:\"H\":i ",
         " -p atmega32 -c ZEP-FT232R -P ft0    -V  -U lock:w:0x3C:m"},
        {2, "ZEP-USBASP", 6,
         " -p atmega1284p -c USBASP   -B 93  -e -V -u  -U lfuse:w:0xFF:m -U hfuse:w:0xDE:m -U efuse:w:0xFF:m ",
         " -p atmega1284p -c USBASP   -B 0.5    -V -U flash:w:\"H\":i ",
         " -p atmega1284p -c USBASP   -B 0.5  -V  -U lock:w:0x3C:m"},
        {1, "other", 8, " -p atmega644p -c   -B 93  -e -V  -U lfuse:w:0xFF:m -U hfuse:w:0xDE:m -U efuse:w:0xFF:m ",
         " -p atmega644p -c   -B 0.5    -V -U flash:w:\"H\":i ", " -p atmega644p -c   -B 0.5  -V  -U lock:w:0x3C:m"},
    };
    for (const ArgsCase& c : cases) {
        const TAvrDudeArguments a =
            BuildAvrDudeArguments(c.chipTag, QString::fromLatin1(c.programmer), QStringLiteral("H"), c.version);
        EXPECT_EQ(a.FuseBits, QString::fromLatin1(c.fuses)) << c.programmer << c.chipTag;
        EXPECT_EQ(a.Flash, QString::fromLatin1(c.flash)) << c.programmer << c.chipTag;
        EXPECT_EQ(a.LockBits, QString::fromLatin1(c.lock)) << c.programmer << c.chipTag;
    }
}

TEST(AvrDudeArgumentsTest, VersionFromUsageText)
{
    EXPECT_EQ(AvrDudeMajorVersion(QStringLiteral("Usage: avrdude [options]\n  -p <partno>\n\n"
                                                 "avrdude version 7.1, URL: <https://github.com/avrdudes/avrdude>\n")),
              7);
    EXPECT_EQ(AvrDudeMajorVersion(QStringLiteral("Options:\n\navrdude version 6.3, URL: <http://savannah.nongnu.org/>\n")),
              6);
    EXPECT_EQ(AvrDudeMajorVersion(QStringLiteral("no version here\n")), 0);
}

}  // namespace
