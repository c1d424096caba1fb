#pragma once
// Unpacking a cabinet into a folder, entry by entry, the way the update engine places
// cabinet files: stored "\" separators become "/", a stored name that would leave the
// folder (a ".." part, an absolute name) stops the unpacking, each file is written under a
// temporary name and renamed when whole, and gets the entry's date and time.
#include <QString>

// Unpacks every entry of cabFile below targetFolder (the current folder when empty).
// False, with the reason in errorText, when the file is no cabinet, a name is refused or
// an entry is damaged; entries placed before the failure stay.
bool CabinetCopy(const QString& cabFile, const QString& targetFolder, QString* errorText = nullptr);

// The relative path a stored name stands for ("\" read as "/", "." parts dropped), or an
// empty text when the name is empty, absolute, or has a ".." part.
QString SafeRelativeName(const QString& storedName);
