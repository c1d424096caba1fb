#pragma once
// Starting a program by posix_spawn, without Qt, so that the updater program and the Qt
// side (Process.h) start programs the same way.
//
// Thread-safety: any thread.
#include <string>
#include <vector>

#include <sys/types.h>

enum class TSpawnMode {
    // The child shares our session; see TSpawnOptions::OutputFd for its standard files.
    Attached,
    // The child leads a session of its own (setsid), reads the null device and inherits no
    // file of ours beyond standard output and error.
    Detached,
};

struct TSpawnOptions {
    TSpawnMode Mode = TSpawnMode::Attached;
    // The child's current folder; empty: ours.
    std::string WorkingFolder;
    // When >= 0: the child's standard output and error, and the null device its input.
    int OutputFd = -1;
};

// Starts the program at path (run as it stands: callers pass a path, not a name to look up)
// with argv (argv[0] first) and the caller's environment. Returns 0 with child set, or the
// system's error number (a missing file, no execute permission, a noexec file system).
int SpawnProgram(const std::string& path, const std::vector<std::string>& argv, const TSpawnOptions& options,
                 pid_t& child);

// Starts path detached (see TSpawnMode::Detached) in workingFolder (empty: ours) and leaves
// a thread that reaps it when it ends, so it never stays a zombie. Returns 0 or the system's
// error number.
int SpawnDetachedProgram(const std::string& path, const std::vector<std::string>& argv,
                         const std::string& workingFolder = std::string());
