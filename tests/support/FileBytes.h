#pragma once
// Whole-file reads and writes for tests: a file that cannot be read gives no bytes; a write
// makes the folders on its way and fails the test when the file cannot be written whole. Also
// huge sparse files and the count of bytes this process has read, for tests of what a reader
// reads.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// A sparse file of size bytes at path that begins with head; its path.
inline QString WriteHugeFile(const QString& path, const QByteArray& head, qint64 size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(head), head.size()) << path.toStdString();
    EXPECT_TRUE(file.resize(size)) << path.toStdString();
    return path;
}

// The bytes this process has read from files so far, as the kernel counts them; -1 where it
// does not tell.
inline qint64 ProcessBytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}
