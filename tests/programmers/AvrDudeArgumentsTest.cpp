// The avrdude argument strings, checked character by character, and the version read from
// the tool's usage text.
#include "programmers/AvrDudeArguments.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row holds the inputs and the three expected argument strings, one each for the fuse, flash
// and lock bit runs.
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
    // Blanks are part of the expectation, including doubled and trailing ones. Chip tag 0 has no
    // efuse part, and version 6 adds -u to the fuse run, which 7 and 8 do not. ZEP-USBASP is
    // passed as USBASP, ZEP-FT232R keeps its name and adds -P ft0, and an unknown programmer
    // leaves -c without a name.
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
        // "H" takes the place of the hex file name, which appears only in the flash string, inside
        // quotes.
        const TAvrDudeArguments a =
            BuildAvrDudeArguments(c.chipTag, QString::fromLatin1(c.programmer), QStringLiteral("H"), c.version);
        EXPECT_EQ(a.FuseBits, QString::fromLatin1(c.fuses)) << c.programmer << c.chipTag;
        EXPECT_EQ(a.Flash, QString::fromLatin1(c.flash)) << c.programmer << c.chipTag;
        EXPECT_EQ(a.LockBits, QString::fromLatin1(c.lock)) << c.programmer << c.chipTag;
    }
}

TEST(AvrDudeArgumentsTest, VersionFromUsageText)
{
    // Only the number before the dot counts, wherever the version line stands in the text. A text
    // without such a line gives 0.
    EXPECT_EQ(AvrDudeMajorVersion(QStringLiteral("Usage: avrdude [options]\n  -p <partno>\n\n"
                                                 "avrdude version 7.1, URL: <https://github.com/avrdudes/avrdude>\n")),
              7);
    EXPECT_EQ(AvrDudeMajorVersion(QStringLiteral("Options:\n\navrdude version 6.3, URL: <http://savannah.nongnu.org/>\n")),
              6);
    EXPECT_EQ(AvrDudeMajorVersion(QStringLiteral("no version here\n")), 0);
}

// The tool asked for its usage text: its last stderr line names the version; a tool that
// does not start, says nothing or never ends gives 0.
TEST(AvrDudeArgumentsTest, VersionAskedOfTheTool)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        const char* body;  // of an sh script; nullptr: no tool at that path
        int version;
    };
    // The first script exits with 1 and its version still counts, so the exit code must not
    // decide. The second answers only when its first argument is -?, which checks how the tool is
    // called. In the last one exec replaces the shell, so ending the started process ends the
    // sleep itself and leaves no child behind.
    const Case cases[] = {
        {"seven", "echo 'Usage: avrdude' >&2; echo 'avrdude version 7.1, URL: <x>' >&2; exit 1\n", 7},
        {"six", "[ \"$1\" = '-?' ] && echo 'avrdude version 6.3, URL: <x>' >&2\n", 6},
        {"silent", "exit 0\n", 0},
        {"missing", nullptr, 0},
        {"endless", "exec sleep 60\n", 0},
    };
    for (const Case& c : cases) {
        const QString tool = dir.filePath(QString::fromLatin1(c.name));
        if (c.body) {
            QFile file(tool);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("#!/bin/sh\n") + c.body);
            // Close before the tool is started: Linux refuses to execute a file that is still open
            // for writing. The execute permission set next is needed as well.
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The limit of 1000 matters for the endless script, which must give 0 long before its
        // sleep of 60 seconds is over.
        EXPECT_EQ(AvrDudeToolMajorVersion(tool, 1000), c.version) << c.name;
    }
}

}  // namespace
