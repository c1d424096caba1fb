#pragma once
// What the update engine and the updater program agree on besides the updater's command
// line, without Qt: the files the engine places for the updater in the hand-off folder, and
// how the component list splits into file names.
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
#include <optional>
#include <string>
#include <vector>

// The updater, unpacked into the hand-off folder.
inline constexpr char UpdaterFileName[] = "upd.exe";
// Says that the hand-off folder is the updater's to remove.
inline constexpr char OwnedFolderMarker[] = "upd.owned";
// The record of the components placed in this run.
inline constexpr char PlacedComponentsRecord[] = "upd.placed";

// The component names of the updater's last arguments, split at blanks, tabs, commas and
// semicolons; empty names are dropped.
std::vector<std::string> SplitUpdateComponents(const std::vector<std::string>& arguments);

// The record's text: the id of the engine's process on the first line, then one name a line.
// A name that holds a line break cannot be recorded and is left out.
std::string PlacedComponentsText(long processId, const std::vector<std::string>& names);
// The names of a record text that process processId wrote; nothing when the text is no such
// record (written by another process, an earlier run, or by hand).
std::optional<std::vector<std::string>> ReadPlacedComponents(const std::string& text, long processId);
