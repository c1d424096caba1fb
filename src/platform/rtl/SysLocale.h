#pragma once
// Facts of the system locale that drawing code asks for.
// Thread-safety: any thread; the override is meant for tests.
#include <optional>

// Whether the system locale reads right to left (the process's locale, QLocale::system()).
bool SysLocaleRightToLeft();
// Tests decide the answer of SysLocaleRightToLeft (std::nullopt returns to the real test).
void SetSysLocaleRightToLeftOverride(std::optional<bool> rightToLeft);
