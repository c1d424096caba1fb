// The updater "upd.exe": replaces the program's files after the program has ended, then
// starts it again. The update engine unpacks it into the run's temporary folder and starts
// it with these arguments:
//
//   pid X|L app|null parameters "<temp folder>/" components...
//
// pid is the program that must end first; "L" asks for log lines in the file named by
// WUPDATE.INI [CONFIG] LOGFILENAME in the documents folder; app is the program to start
// afterwards ("null": start nothing, replace in the waiting program's folder); parameters
// is its command line (one blank: none); the components, split at blanks, commas and
// semicolons, are bare file names in the temporary folder that replace the files of the
// same name in the program's folder. app, parameters and the temp folder are written by
// EncodeHandOffText and read back here by DecodeHandOffText, so each is one argument whatever
// it holds.
//
// Only a component that the engine downloaded in this run is taken: the engine's record in
// the temporary folder names those, under the id of the waiting program, each with the
// identity of the file it downloaded and the size and digest of the bytes it held then. A
// file that came to lie under a recorded name since, or the same file written since, is
// neither taken nor removed: the program's file and that file stay. The recorded components
// are one set: when one of them cannot be taken, none is replaced. A listed component
// that the record does not name (one the run found current, or one the list only names) is
// left where it is, in the temporary folder and in the program's folder: in a folder the
// user named it is the user's file. Without a record of the waiting program (an engine that
// writes none, an earlier run's, or a folder made by hand) nothing is replaced or removed;
// the program is started again all the same, and the exit code says so.
//
// Nothing is replaced when the command line is garbled, when the program does not end
// within the bound, or for a component that is not a bare file name. Before anything is
// copied, every target must be one this user can replace (ComponentTargetRefusal: a folder it
// may write, a regular file or none), the test the engine meets before it ends the program. Each file is copied
// beside its target under a temporary name, given the old file's mode, and renamed over it,
// so a target is either the old or the new file, never a part; the copies of a set are all
// made before the first rename, and when a rename fails, the files renamed before it are
// given back.
//
// At the end the updater removes what the engine placed for it in the temporary folder: its
// own copy, the recorded components (not one that is the replaced file itself, when the
// folder is the program's), the record and the owner marker; the folder itself goes only
// when the marker said it is the updater's (the program's own temporary folder of the run),
// and only when it is empty by then. Nothing else in the folder is touched.
//
// Exit codes: 0 done; 1 a component or the start failed; 2 garbled command line; 3 the
// program did not end; 4 the program's folder is unknown; 5 no record of this run.
//
// Whatever the updater finds under a name it reads (a folder, a FIFO, a link, a huge file)
// makes it neither die nor wait: anything but a regular file at the record's name counts as
// no record, and a component that is no regular file, or a link, is not taken.
//
// A small program of its own: no Qt, only the C++ library and POSIX.
#include "platform/os/CommandLine.h"
#include "platform/os/Spawn.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/UserFolders.h"
#include "update/UpdateHandOff.h"
#include "update/UpdateLogPath.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool Logging = false;
std::string LogFile;

void Log(const std::string& line)
{
    if (!Logging || LogFile.empty())
        return;
    // O_NONBLOCK: a FIFO without a reader is refused rather than waited on.
    const int fd = ::open(LogFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const std::string text = "upd: " + line + "\r\n";
        WriteWhole(fd, text.data(), text.size());
    }
    ::close(fd);
}

enum class TLinkRead { Follow, Refuse };

// The content of the regular file path, at most maxBytes long; nothing for anything else (a
// folder, a FIFO or a device, which are never waited on; a link with TLinkRead::Refuse; a
// longer file).
std::optional<std::string> ReadRegularFile(const std::string& path, TLinkRead link, size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (link == TLinkRead::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> content;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && size_t(info.st_size) <= maxBytes) {
        std::string text;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || text.size() + size_t(n) > maxBytes) {
                if (n == 0)
                    content = std::move(text);
                break;
            }
            text.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    return content;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string WithSlash(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// LOGFILENAME of WUPDATE.INI's [CONFIG] section, made a path as the program makes it; empty
// (no log) when the name needs the program's folder and that is unknown.
std::string LogFileFromIni(const std::string& appFolder)
{
    std::istringstream ini(ReadRegularFile(UserDocumentsFolder() + "WUPDATE.INI", TLinkRead::Follow, 1 << 20).value_or(std::string()));
    std::string line;
    bool inConfig = false;
    std::string name;
    while (std::getline(ini, line)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '[') {
            inConfig = Lower(line) == "[config]";
            continue;
        }
        const auto equals = line.find('=');
        if (inConfig && equals != std::string::npos && Lower(Trim(line.substr(0, equals))) == "logfilename")
            name = Trim(line.substr(equals + 1));
    }
    if (name.empty() || (appFolder.empty() && Lower(name).find("{app}") != std::string::npos))
        return std::string();
    return UpdateLogFilePath(name, UserDocumentsFolder(), appFolder);
}

std::optional<pid_t> ParsePid(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value <= 1)
        return std::nullopt;
    return pid_t(value);
}

bool ProcessGone(pid_t pid)
{
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    // A process that has ended but was not yet reaped by its parent stays as a zombie.
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(stat.c_str(), "r");
    if (!file)
        return false;
    char line[512] = {};
    const size_t n = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    const char* close = std::strrchr(line, ')');
    return n > 0 && close && close[1] == ' ' && close[2] == 'Z';
}

// Waits until pid has ended, at most timeoutMs; true when it is gone.
bool WaitForEnd(pid_t pid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        if (errno == ESRCH)
            return true;
        // Without process descriptors (an older kernel, a filter that refuses the call) the
        // process is asked for at short intervals.
        while (!ProcessGone(pid)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            usleep(50000);
        }
        return true;
    }
    // A pidfd of a process that is not our child becomes readable when it ends.
    bool gone = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd pfd{pidfd, POLLIN, 0};
        const int ready = poll(&pfd, 1, int(std::max<long long>(0, std::min<long long>(left, 500))));
        if (ready > 0 || ProcessGone(pid)) {
            gone = true;
            break;
        }
        if (left <= 0)
            break;
    }
    close(pidfd);
    return gone;
}

std::string FolderOfExecutable(pid_t pid)
{
    char buffer[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string path(buffer, size_t(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// True when both paths name one file (the folder handed over is the program's own).
bool SameFile(const std::string& first, const std::string& second)
{
    struct stat a {};
    struct stat b {};
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes path when it is no folder (a file, or a link, not what it points to).
void RemovePlacedFile(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        unlink(path.c_str());
}

// The components the engine recorded as placed in folder in this run by process pid; nothing
// when there is no such record.
std::optional<std::vector<TPlacedComponent>> PlacedComponents(const std::string& folder, pid_t pid)
{
    // The engine writes the record as a regular file of its own; a link under its name is
    // not the engine's.
    const std::optional<std::string> text = ReadRegularFile(folder + PlacedComponentsRecord, TLinkRead::Refuse, 1 << 20);
    if (!text)
        return std::nullopt;
    return ReadPlacedComponents(*text, long(pid));
}

// The recorded component of this name; none when the record does not name it.
const TPlacedComponent* Recorded(const std::vector<TPlacedComponent>& placed, const std::string& name)
{
    const auto found = std::find_if(placed.begin(), placed.end(), [&](const TPlacedComponent& component) { return component.Name == name; });
    return found == placed.end() ? nullptr : &*found;
}

// Removes what the engine placed in folder for this run (see the top of this file). With the
// program's folder unknown, a component stays unless the folder is ours: it may be the
// program's own file.
void RemoveHandOff(const std::string& folder, const std::string& appFolder, const std::vector<TPlacedComponent>& placed)
{
    struct stat markerInfo {};
    const std::string marker = folder + OwnedFolderMarker;
    const bool owned = lstat(marker.c_str(), &markerInfo) == 0 && S_ISREG(markerInfo.st_mode);
    for (const TPlacedComponent& component : placed) {
        const std::string& name = component.Name;
        if (!IsBareFileName(name) || name == OwnedFolderMarker || name == PlacedComponentsRecord || name == UpdaterFileName)
            continue;
        if (!owned && (appFolder.empty() || SameFile(folder + name, appFolder + name)))
            continue;
        // Only the file the engine wrote, with the bytes it had, goes; another under its name
        // now, or the same file written since, is not ours.
        if (FileHoldsPin(folder + name, component))
            unlink((folder + name).c_str());
    }
    RemovePlacedFile(folder + UpdaterFileName);
    RemovePlacedFile(folder + PlacedComponentsRecord);
    if (owned) {
        unlink(marker.c_str());
        // Fails, and leaves the folder, when anything else is still in it.
        rmdir(folder.c_str());
    }
}

// Starts program in a session of its own, in its own folder (the temporary folder, ours,
// is about to go).
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments, std::string& reason)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int started = SpawnDetachedProgram(program, argv, program.substr(0, program.rfind('/') + 1));
    if (started != 0)
        reason = std::strerror(started);
    return started == 0;
}

int WaitBoundMs()
{
    // Tests shorten the bound; nothing else sets it.
    const char* value = std::getenv("WIRELOOK_TEST_UPDATER_WAIT_MS");
    if (value && *value) {
        const long ms = std::strtol(value, nullptr, 10);
        if (ms > 0 && ms <= 60000)
            return int(ms);
    }
    return 60000;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 5) {
        std::fprintf(stderr, "upd: usage: pid X|L app|null parameters tempfolder components...\n");
        return 2;
    }
    const std::optional<pid_t> pid = ParsePid(arguments[0]);
    const std::string mode = arguments[1];
    const std::string app = DecodeHandOffText(arguments[2]);
    const std::string parameters = DecodeHandOffText(arguments[3]);
    const std::string handedFolder = DecodeHandOffText(arguments[4]);
    const std::string tempFolder = WithSlash(handedFolder);
    struct stat tempInfo {};
    const bool tempUsable = handedFolder.size() > 1 && handedFolder.front() == '/' && stat(tempFolder.c_str(), &tempInfo) == 0 && S_ISDIR(tempInfo.st_mode);
    const bool nullApp = app == "null";
    if (!pid || (mode != "X" && mode != "L") || !tempUsable || (!nullApp && (app.empty() || app.front() != '/'))) {
        std::fprintf(stderr, "upd: garbled command line, nothing replaced\n");
        return 2;
    }
    Logging = mode == "L";

    // The waiting program's folder is read now: its procfs entry goes with it.
    std::string appFolder;
    if (nullApp) {
        appFolder = FolderOfExecutable(*pid);
    } else {
        appFolder = app.substr(0, app.rfind('/') + 1);
    }
    LogFile = LogFileFromIni(appFolder);

    if (!WaitForEnd(*pid, WaitBoundMs())) {
        Log("process " + arguments[0] + " did not end; nothing replaced");
        return 3;
    }
    Log("process " + arguments[0] + " ended");
    const std::vector<std::string> components = SplitUpdateComponents(std::vector<std::string>(arguments.begin() + 5, arguments.end()));
    const std::optional<std::vector<TPlacedComponent>> placed = PlacedComponents(tempFolder, *pid);
    if (!placed)
        Log("no record of the files this run placed in " + tempFolder + "; nothing replaced");
    if (appFolder.empty()) {
        Log("program folder unknown; nothing replaced");
        if (placed)
            RemoveHandOff(tempFolder, appFolder, *placed);
        return 4;
    }

    int failures = 0;
    if (placed) {
        // The components are one set, replaced whole or not at all: each is copied beside its
        // target and checked against its pin before any target is touched, and the copies
        // are renamed into place together.
        std::vector<TStagedFile> staged;
        std::vector<std::string> stagedNames;
        bool whole = true;
        for (const std::string& name : components) {
            // A name that is no bare file name is none the engine downloads: refused alone.
            if (!IsBareFileName(name)) {
                Log("refused component " + name);
                ++failures;
                continue;
            }
            const TPlacedComponent* component = Recorded(*placed, name);
            if (!component) {
                Log("left " + name + " : not placed in this run");
                continue;
            }
            if (!whole)
                continue;
            TStagedFile file;
            if (const int error = StageComponent(tempFolder + name, *component, appFolder + name, file); error == 0) {
                staged.push_back(file);
                stagedNames.push_back(name);
            } else {
                const std::string reason = error == EINVAL ? "not a file"
                                           : error == ELOOP ? "a link"
                                           : error == ESTALE ? "not the file this run downloaded"
                                                             : std::strerror(error);
                Log("cannot replace " + appFolder + name + " : " + reason);
                whole = false;
            }
        }
        int error = 0;
        if (!whole) {
            for (const TStagedFile& file : staged)
                DropStagedFile(file);
        } else {
            error = CommitStagedFiles(staged);
            if (error != 0)
                Log(std::string("cannot put the components in place : ") + std::strerror(error));
        }
        if (!whole || error != 0) {
            Log("nothing replaced");
            ++failures;
        } else {
            for (const std::string& name : stagedNames)
                Log("replaced " + appFolder + name);
        }
    }

    if (!nullApp) {
        std::vector<std::string> appArguments = SplitCommandLine(parameters);
        std::string reason;
        if (StartDetached(app, appArguments, reason))
            Log("started " + app);
        else {
            Log("cannot start " + app + " : " + reason);
            ++failures;
        }
    }
    if (!placed)
        return 5;
    RemoveHandOff(tempFolder, appFolder, *placed);
    return failures == 0 ? 0 : 1;
}
