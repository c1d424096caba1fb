/*
 * Tells callers whether the system locale reads right to left; an atomic override, while set, wins
 * over Qt's answer, and clearing it restores that answer.
 */
#include "platform/rtl/SysLocale.h"

#include <QLocale>

#include <atomic>

namespace {
// -1: no override; 0: left to right; 1: right to left.
std::atomic<int> DirectionOverride {-1};
} // namespace

bool SysLocaleRightToLeft()
{
    const int forced = DirectionOverride.load();
    if (forced >= 0)
        return forced == 1;
    return QLocale::system().textDirection() == Qt::RightToLeft;
}

void SetSysLocaleRightToLeftOverride(std::optional<bool> rightToLeft)
{
    DirectionOverride = rightToLeft ? int(*rightToLeft) : -1;
}
