#pragma once
// What the update tests of the main window share: the update tests' HTTP handler script
// serving one folder on loopback, a closed loopback port, and version texts.
#include "platform/rtl/FileVersion.h"
#include "support/PumpUntil.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>

class UpdateServer {
public:
    // requestLog: a file that receives every GET path, one a line.
    explicit UpdateServer(const QString& root, const QString& requestLog = QString())
    {
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        if (!requestLog.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("UPDATE_SERVER_REQUEST_LOG"), requestLog);
            FProcess.setProcessEnvironment(environment);
        }
        FProcess.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(WIRELOOK_TEST_SUPPORT_DIR) + QStringLiteral("/update_http_server.py"), root});
        const QRegularExpression pattern(QStringLiteral("PORT (\\d+)"));
        QByteArray output;
        PumpUntil(
            [&] {
                output += FProcess.readAll();
                const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(output));
                if (match.hasMatch())
                    Port = match.captured(1).toInt();
                return Port != 0 || FProcess.state() == QProcess::NotRunning;
            },
            15000);
    }
    ~UpdateServer()
    {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(Port); }
    int Port = 0;

private:
    QProcess FProcess;
};

// A loopback port that nothing listens on: one the kernel just handed out and took back.
int ClosedPort();

inline QString VersionText(const TFileVersion& v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build);
}

// The program's own version with one more build.
inline TFileVersion NextVersion()
{
    TFileVersion next = OwnFileVersion();
    ++next.Build;
    return next;
}
