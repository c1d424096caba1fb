/*
 * Starts programs with posix_spawn, turning the options into file actions and attributes that the
 * child applies before it runs the program. SpawnDetachedProgram builds on SpawnProgram and adds a
 * thread that waits for the child; direct callers of SpawnProgram must reap theirs with waitpid.
 */
#include "platform/os/Spawn.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

int SpawnProgram(const std::string& path, const std::vector<std::string>& argv, const TSpawnOptions& options,
                 pid_t& child)
{
    // posix_spawn wants writable char pointers, so they point into this copy, which must not
    // change once they are taken.
    std::vector<std::string> storage = argv;
    if (storage.empty())
        storage.push_back(path);
    std::vector<char*> pointers;
    for (std::string& argument : storage)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added; a relative path is therefore looked up from the new
    // folder.
    if (!options.WorkingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.WorkingFolder.c_str());
    if (options.OutputFd >= 0) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, options.OutputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, options.OutputFd, STDERR_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.Mode == TSpawnMode::Detached) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Must follow the dup2 actions, since it closes OutputFd itself when that is above 2.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    }
    child = 0;
    const int started = posix_spawn(&child, path.c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

int SpawnDetachedProgram(const std::string& path, const std::vector<std::string>& argv, const std::string& workingFolder)
{
    TSpawnOptions options;
    options.Mode = TSpawnMode::Detached;
    options.WorkingFolder = workingFolder;
    pid_t child = 0;
    const int started = SpawnProgram(path, argv, options, child);
    if (started != 0)
        return started;
    // Captures child by value because this function returns before the thread ends.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 0;
}
