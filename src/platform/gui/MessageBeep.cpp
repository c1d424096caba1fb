/*
 * Counts each beep request before passing it on to Qt.
 */
#include "platform/gui/MessageBeep.h"

#include <QApplication>

namespace {
int Beeps = 0;
} // namespace

void MessageBeep(unsigned)
{
    ++Beeps;
    QApplication::beep();
}

int MessageBeepCount()
{
    return Beeps;
}
