#pragma once
// What the update engine's tests share: a recorder of status messages, local servers that
// announce their port, and small file helpers.
#include "update/WUpdate.h"

#include "platform/gui/Forms.h"
#include "platform/rtl/Registry.h"

#include "support/NextModal.h"
#include "support/PumpUntil.h"

#include <QApplication>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <sys/mount.h>

struct TStatusRecord {
    QString Text;
    int Status = 0;
    int Error = 0;
};

// Records every OnStatus of an engine.
class TStatusRecorder {
public:
    explicit TStatusRecorder(TNetUpdate& engine)
    {
        engine.OnStatus = [this](TObject*, const QString& text, int status, int error) { Records.push_back({text, status, error}); };
    }

    // The number of records whose text starts with prefix (and carries the codes when given).
    int Count(const QString& prefix, int status = -1, int error = -1) const
    {
        int count = 0;
        for (const TStatusRecord& record : Records) {
            if ((prefix.isEmpty() || record.Text.startsWith(prefix)) && (status < 0 || record.Status == status) && (error < 0 || record.Error == error))
                ++count;
        }
        return count;
    }
    bool Has(const QString& prefix, int status = -1, int error = -1) const { return Count(prefix, status, error) > 0; }
    QString Dump() const
    {
        QString text;
        for (const TStatusRecord& record : Records)
            text += QStringLiteral("%1 (%2/%3)\n").arg(record.Text).arg(record.Status).arg(record.Error);
        return text;
    }

    std::vector<TStatusRecord> Records;
};

// A server process that prints its port; stopped with the object.
class TServerProcess {
public:
    // Starts program and waits until its output matches portPattern (one capture: the port).
    TServerProcess(const QString& program, const QStringList& arguments, const QString& portPattern)
    {
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(program, arguments);
        const QRegularExpression pattern(portPattern);
        PumpUntil(
            [&] {
                FOutput += FProcess.readAll();
                const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(FOutput));
                if (match.hasMatch())
                    Port = match.captured(1).toInt();
                return Port != 0 || FProcess.state() == QProcess::NotRunning;
            },
            15000);
    }
    ~TServerProcess()
    {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    QString Output() { return QString::fromUtf8(FOutput + FProcess.readAll()); }

    int Port = 0;

private:
    QProcess FProcess;
    QByteArray FOutput;
};

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files of folder whose names match a pattern such as "WUPD*.tmp".
inline QStringList FilesMatching(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

// The folder of the repository's test support files.
inline QString SupportFolder()
{
    return QStringLiteral(WIRELOOK_TEST_SUPPORT_DIR);
}

// Runs a tool and waits for it; true on exit code 0.
inline bool RunTool(const QString& program, const QStringList& arguments, const QString& folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A program folder, holding the program "wirelook", that this user cannot write, where the
// restart sandbox (update/run-restart-sandbox) gives one: as "nobody", the folder of root's
// that WIRELOOK_UNWRITABLE_FOLDER names; as root of a mount namespace of its own
// (WIRELOOK_RESTART_SANDBOX=readonly), a folder made here and mounted read-only onto itself,
// which refuses root too. Path is empty outside the sandbox.
class TUnwritableFolder {
public:
    TUnwritableFolder()
    {
        const QByteArray mode = qgetenv("WIRELOOK_RESTART_SANDBOX");
        if (mode == "nobody") {
            Path = QDir(qEnvironmentVariable("WIRELOOK_UNWRITABLE_FOLDER")).absolutePath() + u'/';
            Reason = QStringLiteral("Permission denied");
        } else if (mode == "readonly" && FMade.isValid()) {
            const QByteArray folder = QFile::encodeName(FMade.path());
            WriteBytes(FMade.path() + QStringLiteral("/wirelook"), "old program");
            if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
                return;
            FMounted = true;
            if (::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                return;
            Path = FMade.path() + u'/';
            Reason = QStringLiteral("Read-only file system");
        }
    }
    ~TUnwritableFolder()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FMade.path()).constData(), MNT_DETACH);
    }
    TUnwritableFolder(const TUnwritableFolder&) = delete;
    TUnwritableFolder& operator=(const TUnwritableFolder&) = delete;

    QString Path;   // with a trailing "/"
    QString Reason; // the system's text for why it cannot be written

private:
    QTemporaryDir FMade;
    bool FMounted = false;
};

// Runs check on the next modal window once it is up (a dialog of the engine).
inline void OnNextModal(std::function<void(TForm*)> check)
{
    OnNextModalOf<TForm>(std::move(check));
}

// A key of HKEY_CURRENT_USER that a test lets the engine remember values under: deleted when
// the guard is made and again when it goes, also after a failed assertion, so no value
// reaches the next test or the next --gtest_repeat round.
class TScopedRegistryKey {
public:
    explicit TScopedRegistryKey(const QString& key) : FKey(key) { Delete(); }
    ~TScopedRegistryKey() { Delete(); }
    TScopedRegistryKey(const TScopedRegistryKey&) = delete;
    TScopedRegistryKey& operator=(const TScopedRegistryKey&) = delete;

    const QString& Key() const { return FKey; }

private:
    void Delete()
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        registry.DeleteKey(FKey);
    }

    QString FKey;
};
