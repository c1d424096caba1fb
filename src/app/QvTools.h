#pragma once
// Application helper routines shared by the main window and the link and programmer
// components: message boxes, registry strings, the program's own version, the temporary
// folder and short paths. WaitPumpingMessages, the wait that keeps the user interface alive,
// is the platform's (platform/core/Dispatch.h) and is reached through this header too.
//
// ShowMessageBox runs on the UI thread; the others may run on any thread. No routine raises.
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/rtl/Registry.h"
#include <QString>

// Waits, dispatching messages in steps of 100 ms, until done() or about ms have passed.
template <class Done>
void WaitUntil(Done done, int ms)
{
    for (int waited = 0; !done() && waited < ms; waited += 100)
        WaitPumpingMessages(100);
}

// Shows a modal message box owned by the active window; returns the button pressed. The
// program passes 16 (stop icon, OK) with the caption "ERROR" for input and state errors, and
// 36 (question icon, Yes and No) with "Question"; IDYES (6) means Yes.
int ShowMessageBox(const QString& text, const QString& caption, int flags);

// result := the string value valueName under key of rootKey, or defaultValue when the name or
// key is empty, the key or value is missing, or the value is not a string.
void ReadRegistryString(const QString& valueName, const QString& defaultValue, const QString& key,
                        QString& result, HKEY rootKey);
// Writes valueName := value under key of rootKey (key created when missing). False for an
// empty value name or when the key cannot be opened or written.
bool WriteRegistryString(const QString& valueName, const QString& value, const QString& key, HKEY rootKey);

// result := "major.minor.release build N" (withBuild) or "major.minor.release.N".
void GetOwnFileVersion(bool withBuild, QString& result);
// result := the program's private temporary folder, with its trailing "/".
void GetTempFolder(QString& result);
// result := the path in its canonical absolute form, or "error" when it does not exist.
// (Linux has no 8.3 short names; the canonical path serves the same callers: a path free of
// links and relative parts that names an existing file.)
void GetShortPath(const QString& path, QString& result);
