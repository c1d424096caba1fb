#pragma once
// A C locale built privately for one test: localedef writes it into a temporary folder, and
// LOCPATH points the C library there while the object lives, as a user's session would set
// a comma-decimal locale. The previous locale and LOCPATH come back on destruction.
//
// Use: construct, then skip the test with Failure() when it is not empty (no localedef, no
// locale sources).
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <clocale>

class TPrivateLocale {
public:
    // name like "pl_PL" or "de_DE" (UTF-8 is used); category LC_NUMERIC, LC_ALL, ...
    TPrivateLocale(const QString& name, int category) : FCategory(category)
    {
        if (!FFolder.isValid()) {
            FFailure = QStringLiteral("no temporary folder for the locale");
            return;
        }
        const QString full = name + QStringLiteral(".UTF-8");
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), name, QStringLiteral("-f"), QStringLiteral("UTF-8"), FFolder.filePath(full)});
        if (!localedef.waitForStarted(5000) || !localedef.waitForFinished(60000) || localedef.exitCode() != 0) {
            FFailure = QStringLiteral("localedef cannot build %1 here").arg(name);
            return;
        }
        const char* saved = std::setlocale(category, nullptr);
        FSavedLocale = saved ? saved : "C";
        FSavedLocpath = qgetenv("LOCPATH");
        FHadLocpath = qEnvironmentVariableIsSet("LOCPATH");
        qputenv("LOCPATH", FFolder.path().toLocal8Bit());
        FActive = true;
        if (!std::setlocale(category, full.toLatin1().constData()))
            FFailure = QStringLiteral("the private %1 locale does not load").arg(name);
    }

    ~TPrivateLocale()
    {
        if (!FActive)
            return;
        std::setlocale(FCategory, FSavedLocale.constData());
        if (FHadLocpath)
            qputenv("LOCPATH", FSavedLocpath);
        else
            qunsetenv("LOCPATH");
    }

    TPrivateLocale(const TPrivateLocale&) = delete;
    TPrivateLocale& operator=(const TPrivateLocale&) = delete;

    // Empty when the locale is in force; else why not.
    QString Failure() const { return FFailure; }

private:
    int FCategory;
    QTemporaryDir FFolder;
    QString FFailure;
    QByteArray FSavedLocale;
    QByteArray FSavedLocpath;
    bool FHadLocpath = false;
    bool FActive = false;
};
