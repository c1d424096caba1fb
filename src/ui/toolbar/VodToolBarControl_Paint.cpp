// The toolbar's painting: background, drag grip, right handle, caption and border.
#include "ui/toolbar/VodToolBarControl.h"

void TVodCustomToolBar::Paint()
{
}

void TVodCustomToolBar::DrawDragGrip()
{
}

void TVodCustomToolBar::DrawRightHandle()
{
}

void TVodCustomToolBar::DrawCloseButton()
{
}

void TVodCustomToolBar::DrawOptionButton()
{
}
