/*
 * Narrows each character to one byte before encoding, so U+20AC goes in as 0xAC.
 */
#include "update/WuBase64.h"

#include <QByteArray>

QString Base64Encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    return QString::fromLatin1(bytes.toBase64());
}
