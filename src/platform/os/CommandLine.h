#pragma once
// A Windows command line split into arguments, without Qt, so that the updater program
// and the Qt side share one splitter (Process.h wraps it for QString).
//
// Thread-safety: any thread.
#include <string>
#include <vector>

// Blanks and tabs separate arguments, double quotes group (blanks inside them stay) and are
// removed; "" inside quotes is no special case, so `a""b` is `ab`. Runs of blanks make no
// empty arguments; a quoted empty text ("") is one. The text is UTF-8: only ASCII bytes
// separate or quote, so multi-byte characters pass whole.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
