#pragma once
// What the update engine and the updater program agree on besides the updater's command
// line, without Qt: the files the engine places for the updater in the hand-off folder, and
// how the component list splits into file names.
//
// The hand-off folder holds the updater's copy and the downloaded components. When it is the
// program's own temporary folder of the run, the engine also places the owner marker there:
// the updater then removes the folder once the files placed for it are gone. Without the
// marker the folder is one the user named, and only the placed files go.
//
// Thread-safety: any thread.
#include <string>
#include <vector>

// The updater, unpacked into the hand-off folder.
inline constexpr char UpdaterFileName[] = "upd.exe";
// Says that the hand-off folder is the updater's to remove.
inline constexpr char OwnedFolderMarker[] = "upd.owned";

// The component names of the updater's last arguments, split at blanks, tabs, commas and
// semicolons; empty names are dropped.
std::vector<std::string> SplitUpdateComponents(const std::vector<std::string>& arguments);
