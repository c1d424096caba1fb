#pragma once
// The program's file version, compiled in from the build's project version.
//
// Thread-safety: every routine may run on any thread.
#include <QString>
#include <optional>

// A four-part file version: major.minor.release.build.
struct TFileVersion {
    int Major = 0;
    int Minor = 0;
    int Release = 0;
    int Build = 0;

    // "major.minor.release.build", e.g. "1.0.0.47".
    QString ToString() const;
    bool operator==(const TFileVersion&) const = default;
};

// The version of this program.
TFileVersion OwnFileVersion();
// The version of the file at path: the program's own version when path names the running
// program's file (links resolved; a path in the program's folder by the folder's own bytes,
// see FileSystemName), else none (other files carry no version here).
std::optional<TFileVersion> FileVersionOf(const QString& path);
