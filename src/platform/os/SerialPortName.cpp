/*
 * Resolution tries the COM form first, asking the installed resolver before computing a ttyS
 * number; only then are bare names prefixed, while paths and empty text pass through unchanged.
 */
#include "platform/os/SerialPortName.h"

namespace {

SerialPortAliasResolver& AliasResolver()
{
    static SerialPortAliasResolver resolver;
    return resolver;
}

// n of a "COM<n>" name with n >= 1, else 0.
int ComNumber(const QString& name)
{
    if (!name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return 0;
    const QStringView digits = QStringView(name).mid(3);
    for (const QChar character : digits) {
        // isDigit also accepts digits of other scripts, hence the bound at '9'.
        if (!character.isDigit() || character.unicode() > '9')
            return 0;
    }
    // A bare "COM" or a number too large for int leaves ok false; "COM0" fails the range test and
    // ends as "/dev/COM0".
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number >= 1 ? number : 0;
}

} // namespace

void SetSerialPortAliasResolver(SerialPortAliasResolver resolver)
{
    AliasResolver() = std::move(resolver);
}

QString ResolveSerialPortName(const QString& name)
{
    if (const int number = ComNumber(name); number > 0) {
        if (const SerialPortAliasResolver& resolver = AliasResolver()) {
            const QString path = resolver(name);
            if (!path.isEmpty())
                return path;
        }
        return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    }
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')))
        return QStringLiteral("/dev/") + name;
    return name;
}
