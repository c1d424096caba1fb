/*
 * Passes calls on to platform services and hands most results back through a reference parameter.
 * The two registry routines make their own TRegistry in each call, so they share no state, and
 * turn exceptions into the default value or False.
 */
#include "app/QvTools.h"

#include "platform/core/Application.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileVersion.h"

#include <QFileInfo>

int ShowMessageBox(const QString& text, const QString& caption, int flags)
{
    return CurrentMessageBoxService()->Show(text, caption, flags);
}

void ReadRegistryString(const QString& valueName, const QString& defaultValue, const QString& key,
                        QString& result, HKEY rootKey)
{
    // Assigned first, so that each early return already leaves the default in place.
    result = defaultValue;
    if (valueName.isEmpty() || key.isEmpty())
        return;
    try {
        TRegistry registry;
        registry.SetRootKey(rootKey);
        if (!registry.OpenKeyReadOnly(key))
            return;
        if (registry.ValueExists(valueName))
            result = registry.ReadString(valueName);
        registry.CloseKey();
    } catch (const std::exception&) {
        // The value may have been read before the exception came, so the default is put back.
        result = defaultValue;
    }
}

bool WriteRegistryString(const QString& valueName, const QString& value, const QString& key, HKEY rootKey)
{
    if (valueName.isEmpty())
        return false;
    try {
        TRegistry registry;
        registry.SetRootKey(rootKey);
        if (!registry.OpenKey(key, true))
            return false;
        registry.WriteString(valueName, value);
        registry.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void GetOwnFileVersion(bool withBuild, QString& result)
{
    const TFileVersion version = OwnFileVersion();
    result = QStringLiteral("%1.%2.%3").arg(version.Major).arg(version.Minor).arg(version.Release);
    result += withBuild ? QStringLiteral(" build %1").arg(version.Build) : QStringLiteral(".%1").arg(version.Build);
}

void GetTempFolder(QString& result)
{
    result = TempFolder();
}

void GetShortPath(const QString& path, QString& result)
{
    const QFileInfo info(path);
    // canonicalFilePath returns an empty string for a missing file, so existence is tested first.
    result = info.exists() ? info.canonicalFilePath() : QStringLiteral("error");
}
