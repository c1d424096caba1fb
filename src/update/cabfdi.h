#pragma once
// Unpacking a cabinet into a folder, entry by entry, the way the update engine places
// cabinet files: stored "\" separators become "/", a stored name that would leave the
// folder (a ".." part, an absolute name) stops the unpacking, each file is written to a
// temporary file in a scratch folder and placed when whole (PlaceUpdateFile: a replaced file
// keeps its mode), and gets the entry's date and time. The target folder is reached by its
// bytes (UpdateLocalFiles.h).
#include <QString>

#include <functional>

// Unpacks every entry of cabFile below targetFolder (the current folder when empty), each
// through a temporary file in scratchFolder. False, with the reason in errorText, when the
// file is no cabinet, a name is refused or an entry is damaged; entries placed before the
// failure stay. runnable, when given, tells which new files (by their target path) are
// programs to run.
bool CabinetCopy(const QString& cabFile, const QString& targetFolder, const QString& scratchFolder, QString* errorText = nullptr,
                 const std::function<bool(const QString& target)>& runnable = {});

// The relative path a stored name stands for ("\" read as "/", "." parts dropped), or an
// empty text when the name is empty, absolute, or has a ".." part.
QString SafeRelativeName(const QString& storedName);
