#pragma once
// Names that are no regular files, for tests of code that reads a file named by markup or a
// caller: a FIFO, a link to it, a folder, a character device; and a regular file with a link to
// it, which must still be read. A FIFO watch notes every reader that opens the FIFO and lets it
// go on at once (it opens the FIFO for writing, so a reader waiting in its open returns and
// reads an end of file): code that would wait there for ever fails the test instead of
// hanging it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The PNG file bytes of a picture of one colour, for the regular file.
inline QByteArray SolidPng(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return png;
}

struct TSpecialFiles {
    // Made in folder; the regular file holds content.
    TSpecialFiles(const QString& folder, const QByteArray& content, const QString& suffix = QStringLiteral(".png"))
        : Fifo(folder + "/pipe" + suffix), FifoLink(folder + "/pipe-link" + suffix),
          Folder(folder + "/folder" + suffix), Regular(folder + "/picture" + suffix),
          RegularLink(folder + "/picture-link" + suffix)
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        EXPECT_TRUE(QFile::link(Fifo, FifoLink));
        EXPECT_TRUE(QDir().mkpath(Folder));
        QFile file(Regular);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        file.close();
        EXPECT_TRUE(QFile::link(Regular, RegularLink));
    }

    // The names that are no regular file: each must read as no file, at once.
    std::vector<QString> Refused() const { return {Fifo, FifoLink, Folder, Device, QStringLiteral("/dev/null")}; }
    // The names of the regular file: each must be read.
    std::vector<QString> Read() const { return {Regular, RegularLink}; }

    QString Fifo, FifoLink, Folder, Device = QStringLiteral("/dev/zero"), Regular, RegularLink;
};

class TFifoWatch {
public:
    explicit TFifoWatch(const QString& fifo) : FPath(QFile::encodeName(fifo))
    {
        FThread = std::thread([this] {
            while (!FStop.load()) {
                // Opening for writing without waiting succeeds only while a reader has the FIFO
                // open, also one that waits in its own open: it then goes on.
                const int handle = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (handle >= 0) {
                    ++FReaders;
                    ::close(handle);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~TFifoWatch()
    {
        FStop = true;
        FThread.join();
    }
    TFifoWatch(const TFifoWatch&) = delete;
    TFifoWatch& operator=(const TFifoWatch&) = delete;

    // How many times a reader had the FIFO open.
    int Readers() const { return FReaders.load(); }

private:
    QByteArray FPath;
    std::atomic<bool> FStop{false};
    std::atomic<int> FReaders{0};
    std::thread FThread;
};
