/*
 * Reads the environment at each call, takes an empty value as unset, and makes missing parent
 * folders too.
 */
#include "support/Artifacts.h"

#include <QCoreApplication>
#include <QDir>

QString ArtifactsFolder()
{
    QString folder = qEnvironmentVariable("WIRELOOK_ARTIFACTS_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder;
}
