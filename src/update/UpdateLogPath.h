#pragma once
// Where the update log lies, without Qt, so that the engine and the updater program (which
// appends to the same log) resolve its name the same way.
//
// Thread-safety: any thread.
#include <string>

// The path of the log named name: "{APP}" (any case) stands for programFolder; a bare name
// (no "{APP}", "\", "/" or ":") lies in documentsFolder; "\" separates folders like "/", and doubled
// separators are made single. Both folders end with "/". Texts are UTF-8.
std::string UpdateLogFilePath(const std::string& name, const std::string& documentsFolder, const std::string& programFolder);
