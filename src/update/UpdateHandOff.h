#pragma once
// What the update engine and the updater program agree on, without Qt: how the texts of the
// updater's command line are written and read back, the files the engine places for the
// updater in the hand-off folder, and how the component list splits into file names.
//
// The hand-off folder holds the updater's copy, the downloaded components and the record of
// the components the engine downloaded there in this run. The updater replaces and removes
// only the components the record names: the folder may be one the user named, where a file
// of a listed component's name that this run did not download is the user's. When the folder
// is the program's own temporary folder of the run, the engine also places the owner marker
// there: the updater then removes the folder once the files placed for it are gone. Without
// the marker the folder is one the user named, and only the placed files go.
//
// Thread-safety: any thread.
#include "platform/rtl/FileReplace.h"

#include <optional>
#include <string>
#include <vector>

// The updater, unpacked into the hand-off folder.
inline constexpr char UpdaterFileName[] = "upd.exe";
// Says that the hand-off folder is the updater's to remove.
inline constexpr char OwnedFolderMarker[] = "upd.owned";
// The record of the components placed in this run.
inline constexpr char PlacedComponentsRecord[] = "upd.placed";

// The application, its parameters and the hand-off folder travel as texts of the updater's
// command line, which the command-line splitter cuts at blanks and tabs outside double quotes
// and whose double quotes it removes. EncodeHandOffText writes a text so that, wrapped in
// double quotes, it is one argument whatever it holds: "%", the double quote, the control
// characters and every byte that is not part of well-formed UTF-8 (a path's Latin-1 0xE9)
// become "%" and two hex digits; everything else (blanks, backslashes, non-ASCII UTF-8)
// stays. So the encoded text is UTF-8 throughout and survives any text it passes through.
// DecodeHandOffText reads such an argument back byte for byte; a "%" that is not followed by
// two hex digits stays as it is.
std::string EncodeHandOffText(const std::string& text);
std::string DecodeHandOffText(const std::string& argument);

// The component names of the updater's last arguments, split at blanks, tabs, commas and
// semicolons; empty names are dropped.
std::vector<std::string> SplitUpdateComponents(const std::vector<std::string>& arguments);

// A component must be a bare file name: no folder part, not "." or "..".
bool IsBareFileName(const std::string& name);

// A component the engine placed in the hand-off folder, pinned at its download: its name, the
// identity of the file it wrote there (device and inode number), and the size and SHA-256
// digest of the bytes that file held then. The updater takes that very file, and only while
// it holds those bytes: a file written under its name since, whether in place, removed and
// made again, or renamed over it, is not the component.
struct TPlacedComponent {
    std::string Name;
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    unsigned long long Size = 0;
    std::string Digest; // 64 lower-case hex digits
};

// The pin of the regular file open as fd, under name: its identity from fstat, its size and
// the digest of its bytes, read from its start. Nothing when fd is no regular file or cannot
// be read whole.
std::optional<TPlacedComponent> PinOpenFile(int fd, const std::string& name);
// True when the regular file open as fd is the pinned component: the same identity, size and
// bytes (read from its start).
bool MatchesPin(int fd, const TPlacedComponent& component);

// True when the file at path, opened as it lies (no link followed, no FIFO waited on), is the
// pinned component.
bool FileHoldsPin(const std::string& path, const TPlacedComponent& component);

// The names of the component list that the updater puts in place, in the list's order: each
// bare file name that the record names. (It leaves a name the record lacks, and refuses one
// that is no bare file name alone.)
std::vector<std::string> ComponentsToPlace(const std::vector<std::string>& names, const std::vector<TPlacedComponent>& placed);

// What stops this process from putting a component in place of target.
struct TTargetRefusal {
    int Error = 0;         // the error number; 0 when nothing does
    std::string Path;      // the folder that cannot be written, or the file that cannot be replaced
    bool IsFolder = false; // Path is the folder
};

// The test every component's target meets before the updater copies anything, and the engine
// before it ends the program for the updater: whether this process can put a new file in
// place of target as StageComponent and CommitStagedFiles do. With a link at target, the file
// it points to is replaced (TLinkAtTarget::WriteThrough). That file must be a regular file or
// absent (EISDIR for a folder, EINVAL for anything else); its folder must let this process's
// effective ids make and rename files in it, on a file system mounted for writing, which
// refuses root too (EACCES, EROFS, EPERM for an immutable folder, ENOENT for a missing one).
// In a folder with the sticky bit an existing file must be this user's or the folder's owner's
// (EPERM; root passes). In a set the old file is kept under a second name, a hard link, or
// moved there where the system refuses this user a link to it (fs.protected_hardlinks), so
// the link rule refuses nothing. The folder's name in Path ends with "/".
TTargetRefusal ComponentTargetRefusal(const std::string& target);

// Makes the pinned component at source ready to replace target (StageFileContents): the very
// file the pin names, opened as it lies, copied beside target and taken only when the bytes
// copied are the pinned ones, so a file rewritten during the copy is not taken either. A new
// target gets source's mode, an old one keeps its own. 0 with staged set, or the error number:
// ESTALE when another file lies under the component's name now or the file holds other
// bytes, ELOOP for a link, EINVAL for anything but a regular file; a target that fails
// ComponentTargetRefusal gives its error number before anything is copied.
int StageComponent(const std::string& source, const TPlacedComponent& component, const std::string& target, TStagedFile& staged);

// Puts every staged file in place of its target, all of them or none: while more than one is
// to go, each old target is kept under a second name (a hard link, or on a file system that
// makes none the old file moved there) until every rename went through, and
// when one fails the targets renamed before it get their old files back (a target that was
// new goes again). 0, or the error number that stopped it; either way no staged file and no
// kept old file is left behind (but one that could not be given back, the only copy).
int CommitStagedFiles(const std::vector<TStagedFile>& staged);

// The record's text: the id of the engine's process on the first line, then one component a
// line, as its device, inode number, size and digest, and its name, each after a blank. A name
// that holds a line break cannot be recorded and is left out.
std::string PlacedComponentsText(long processId, const std::vector<TPlacedComponent>& components);
// The components of a record text that process processId wrote; nothing when the text is no
// such record (written by another process, an earlier run, or by hand, or garbled).
std::optional<std::vector<TPlacedComponent>> ReadPlacedComponents(const std::string& text, long processId);
