// libFuzzer entry for the update engine's control file: the input is served as a control
// file from a folder, then read, decided on and its file list built; the same bytes are also
// parsed as a version text and expanded as a path with prefixes. Each run places the control
// file as a download (copied and flushed), so keep the temporary folder in memory, and give
// the control file's names as a dictionary:
//   TMPDIR=/dev/shm bench/fuzz_update_control -dict=<source>/bench/fuzz_update_control.dict \
//     -timeout=5 -max_total_time=300 corpus/
#include "update/WUpdate.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_update_control";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static QTemporaryDir folder;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = folder.path() + QStringLiteral("/control.inf");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    TNetUpdate engine(nullptr);
    engine.SetUpdateType(fileUpdate);
    engine.SetURL(path);
    engine.StartConnection();
    if (engine.GetControlFile() == 0) {
        engine.DoVersionCheck();
        engine.GetFileDetails();
    }
    engine.StopConnection();
    const QString text = QString::fromUtf8(bytes);
    TNetUpdate::ParseVersionString(text);
    engine.ExpandPrefixes(text);
    engine.ParseControlDateTime(text, text);
    return 0;
}
