#include "platform/gui/MessageBeep.h"

void MessageBeep(unsigned)
{
}

int MessageBeepCount()
{
    return 0;
}
