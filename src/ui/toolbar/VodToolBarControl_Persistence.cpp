// Persistence: the toolbar's own keys (floating state and window position, visibility of
// the toolbar and of its named items).
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarPersistence.h"

void TVodCustomToolBar::SetPersistence(const TPersistence* Value)
{
    FPersistence->Assign(Value);
}

void TVodCustomToolBar::SavePosition() { }

void TVodCustomToolBar::LoadPosition() { }

TPoint TVodCustomToolBar::GetPosition() const
{
    return {Left(), Top()};
}

void TVodCustomToolBar::SavePositionGuarded() { }
