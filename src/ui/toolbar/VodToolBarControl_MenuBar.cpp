// The toolbar as a menu bar: the menu buttons made for its Menu, the menu loop, keyboard menu
// mode, accelerators, merging, the window list and shortcut dispatch.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Application.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "ui/toolbar/VodToolBarButtons.h"

// ---- Menu -----------------------------------------------------------------------------------

void TVodCustomToolBar::SetMenu(TMainMenu* Value)
{
    if (Value == FMenu)
        return;
    if (ControlStyle() & csAcceptsControls)
        SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks | csMenuEvents);
    if (FMenu) {
        FreeMenuButtons();
        RemoveFreeNotification(FMenu);
    }
    FMenu = Value;
    if (!FMenu)
        return;
    FreeNotification(FMenu);
    if (!IsLoading() || FMenu->Images())
        SetImages(FMenu->Images());
    CreateMenuButtons();
}

void TVodCustomToolBar::FreeMenuButtons()
{
    for (int index = ToolBarControlCount() - 1; index >= 0; --index) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(ToolBarControls(index));
        if (button && button->IsMenuButton() && button->ToolBarCreated())
            Free(button);
    }
}

void TVodCustomToolBar::CreateMenuButtons()
{
    TMenuItem* root = FMenu->Items();
    for (int index = 0; index < root->Count(); ++index) {
        // A button that fails half-made goes again; the error reaches the exception guard
        // and the buttons made so far stay usable.
        bool made = false;
        Application->GuardedCall([&] {
            auto* button = new TVodToolBarMenuButton(this);
            try {
                button->SetParent(this);
                button->SetShowCaption(true);
                button->SetMenuItem(root->Items(index));
                button->SetToolBarCreated(true);
                button->SetAutoSize(true);
            } catch (...) {
                Free(button);
                throw;
            }
            made = true;
        });
        if (!made)
            break;
    }
    BindMenuButtons();
}

bool TVodCustomToolBar::BindMenuButtons()
{
    TMenuItem* root = FMenu->Items();
    int next = 0;
    for (TControl* control : std::vector<TControl*>(FATBControls)) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(control);
        if (!button || !button->IsMenuButton() || !button->ToolBarCreated())
            continue;
        if (next >= root->Count())
            break;
        button->SetMenuItem(root->Items(next++));
    }
    return next >= root->Count();
}

void TVodCustomToolBar::UpdateMenu()
{
    if (!FMenu)
        return;
    BeginUpdate();
    if (!BindMenuButtons()) {
        TMainMenu* menu = FMenu;
        SetMenu(nullptr);
        SetMenu(menu);
    }
    AdjustMenuButtonSizes();
    EndUpdate();
}

bool TVodCustomToolBar::RunMenuLoop(TVodCustomToolBarButton*)
{
    return false;
}

void TVodCustomToolBar::MenuButtonHotChanged(TVodCustomToolBarButton* button)
{
    if (!button)
        return;
    if (button->Hot()) {
        if (FHotButton && FHotButton != button)
            FHotButton->SetHot(false);
        FHotButton = button;
    } else if (FHotButton == button) {
        FHotButton = nullptr;
    }
}

TVodCustomToolBarButton* TVodCustomToolBar::FindAccelButton(QChar Key) const
{
    for (TControl* control : FATBControls) {
        auto* button = dynamic_cast<TVodCustomToolBarButton*>(control);
        if (button && button->Visible() && button->Enabled() && IsAccel(Key.unicode(), button->Caption()))
            return button;
    }
    return nullptr;
}

void TVodCustomToolBar::CMDialogChar(TMessage& Message)
{
    if (Enabled() && isVisible() && (KeyDataToShiftState(Message.LParam) & ssAlt)) {
        if (TVodCustomToolBarButton* button = FindAccelButton(QChar(int(Message.WParam)))) {
            if (button->IsMenuButton() && (button->DropDownMenu() || button->MenuItem()))
                button->DoDropDown();
            else
                button->Click();
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::CMDialogChar(Message);
}

void TVodCustomToolBar::MenuLoopKeyDown(TMessage& Message)
{
    TCustomControl::WMKeyDown(Message);
}
