#pragma once
// Opening documents and links with the desktop's programs (the shell's "open").
//
// Only four kinds of target are opened: http and https links (with a host), mailto links,
// and existing local files or folders, given as a path or a file: URL. Everything else
// (other schemes, missing files, malformed links) is refused, so text from a document or a
// board can never start an arbitrary handler.
//
// Thread-safety: UI thread only (QDesktopServices).
#include <QString>

// Opens target; true when the desktop accepted it, false when it was refused or failed.
bool ShellOpen(const QString& target);
