/*
 * Turns a choice of chip and programmer into the three avrdude argument strings, one each for
 * fuses, flash and lock bits, and finds the major version of an avrdude tool. The two halves meet
 * in toolMajorVersion: the builder uses that number to decide whether the fuse string carries
 * "-u". To get it, the tool is run for its usage text, and the text is then searched for the
 * version.
 */
#include "programmers/AvrDudeArguments.h"

#include "platform/os/Process.h"

#include <QElapsedTimer>

#include <QRegularExpression>
#include <QStringList>

TAvrDudeArguments BuildAvrDudeArguments(int chipTag, const QString& programmerName, const QString& hexPath,
                                        int toolMajorVersion)
{
    const bool ft232r = programmerName == QLatin1String("ZEP-FT232R");
    QString programmer;
    if (programmerName == QLatin1String("ZEP-USBASP"))
        programmer = QStringLiteral("USBASP ");
    else if (ft232r)
        programmer = QStringLiteral("ZEP-FT232R -P ft0 ");

    // Each text ends in "-c ", so the programmer has to follow directly. Any tag but 0 and 1,
    // negative ones too, selects the atmega1284p.
    QString part;
    switch (chipTag) {
    case 0: part = QStringLiteral(" -p atmega32 -c "); break;
    case 1: part = QStringLiteral(" -p atmega644p -c "); break;
    default: part = QStringLiteral(" -p atmega1284p -c "); break;
    }
    // A larger -B value means a slower bit clock: fuses go at 93 or 2400, flash and lock bits at
    // 0.5 or, for ZEP-FT232R, without the option.
    const QString fuseSpeed = ft232r ? QStringLiteral(" -B 2400 ") : QStringLiteral(" -B 93 ");
    const QString flashSpeed = ft232r ? QStringLiteral(" ") : QStringLiteral(" -B 0.5 ");
    // avrdude 7 dropped safe mode and refuses "-u" ("safemode" feature no longer supported):
    // the option is left out for version 7 and later.
    const QString safeMode = toolMajorVersion >= 7 ? QString() : QStringLiteral("-u ");
    // The atmega32 has no extended fuse byte, so its string leaves efuse out.
    const QString fuses = chipTag == 0
                              ? QStringLiteral(" -e -V %1 -U lfuse:w:0xBF:m -U hfuse:w:0xCE:m ").arg(safeMode)
                              : QStringLiteral(" -e -V %1 -U lfuse:w:0xFF:m -U hfuse:w:0xDE:m -U efuse:w:0xFF:m ")
                                    .arg(safeMode);

    TAvrDudeArguments args;
    args.FuseBits = part + programmer + QLatin1Char(' ') + fuseSpeed + fuses;
    args.Flash = part + programmer + QLatin1Char(' ') + flashSpeed + QStringLiteral("   -V -U flash:w:\"") + hexPath +
                 QStringLiteral("\":i ");
    args.LockBits = part + programmer + QLatin1Char(' ') + flashSpeed + QStringLiteral(" -V  -U lock:w:0x3C:m");
    return args;
}

int AvrDudeMajorVersion(const QString& usageText)
{
    static const QRegularExpression version(QStringLiteral("avrdude version (\\d+)\\."),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = usageText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The search runs from the end, so the last matching line wins: "avrdude version 7.1," gives
    // 7.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch m = version.match(lines[i]);
        if (m.hasMatch())
            return m.captured(1).toInt();
    }
    return 0;
}

int AvrDudeToolMajorVersion(const QString& toolPath, int waitMs)
{
    TPipedProcess tool;
    if (!tool.Start(toolPath, {QStringLiteral("-?")}))
        return 0;
    QByteArray usage;
    QElapsedTimer clock;
    clock.start();
    while (!tool.OutputClosed() && clock.elapsed() < waitMs) {
        usage += tool.Read(100);
        // Only the last lines name the version.
        if (usage.size() > 65536)
            usage = usage.right(4096);
    }
    // Output still open here means that waitMs ran out; what was read by then is still searched
    // for a version.
    if (!tool.OutputClosed())
        tool.Terminate();
    tool.WaitEnd();
    return AvrDudeMajorVersion(QString::fromLocal8Bit(usage));
}
