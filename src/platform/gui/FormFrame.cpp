#include "platform/gui/FormFrame.h"

TSystemMenuState SystemMenuState(const TCustomForm*)
{
    return {};
}

unsigned TrackSystemMenu(TCustomForm*, TPoint)
{
    return 0;
}

void PerformSystemCommand(TCustomForm*, unsigned)
{
}

void StartFormMove(TCustomForm*, bool)
{
}

void StartFormResize(TCustomForm*, Qt::Edges, bool)
{
}
