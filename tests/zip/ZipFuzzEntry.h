#pragma once
// One fuzz input through the engine's reading road: open from a memory stream (a damaged
// directory is rebuilt), list every item, test them all with a password, and read one item
// partially. Failures must arrive as the system's exceptions or as per-item failures;
// anything else (a crash, a sanitizer report, a hang) is a find. Shared by the libFuzzer
// target in bench/ and the replay test that ./test runs.
#include "platform/rtl/Classes.h"
#include "zip/ZipArchiver.h"

#include <cstddef>
#include <cstdint>

inline void FuzzZipArchive(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, qint64(size));
    stream.SetPosition(0);
    TZipArchiver zip(nullptr);
    zip.SetPassword("secret");
    zip.OnPassword = [](TObject*, const QString&, QByteArray&, bool& skip) { skip = true; };
    zip.OnProcessFileFailure = [](TObject*, const QString&, TZFProcessOperation, int, int, const QString&,
                                  TZFAction& action) { action = fxaIgnore; };
    zip.OnDiskFull = [](TObject*, int, const QString&, bool& cancel) { cancel = true; };
    try {
        zip.OpenArchive(&stream, false);
        TZFArchiveItem item;
        QString first;
        for (bool found = zip.FindFirst("*.*", item, 10431, QString()); found; found = zip.FindNext(item))
            if (first.isEmpty())
                first = item.StoredPath + item.FileName;
        zip.TestFiles("*.*", 10431, QString());
        if (!first.isEmpty()) {
            char window[16];
            zip.ExtractToBuffer(first, window, sizeof window, 3);
        }
    } catch (const Exception&) {
    }
}
