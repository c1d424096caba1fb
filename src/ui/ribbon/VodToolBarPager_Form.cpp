// The pager on a ribbon form: hide state, which the form asks for when it becomes too narrow.
#include "ui/ribbon/VodToolBarPager.h"

#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodToolBarForm.h"

TVodToolBarForm* TVodToolBarPager::RibbonForm() const
{
    return dynamic_cast<TVodToolBarForm*>(Parent());
}

// In hide state only the caption bar shows: the quick access toolbar and the application
// button are hidden, and get the visibility they had back afterwards.
void TVodToolBarPager::SetHideState(bool Value)
{
    if (FHideState == Value)
        return;
    FHideState = Value;
    TControl* appButton = ApplicationButton();
    if (Value) {
        FOldHeight = Height();
        FHideQATVisible = FQuickAccessToolBar ? int(FQuickAccessToolBar->Visible()) : -1;
        if (FQuickAccessToolBar)
            FQuickAccessToolBar->SetVisible(false);
        SetHeight(FCaption->Height());
        FHideAppButtonVisible = appButton ? int(appButton->Visible()) : -1;
        if (appButton)
            appButton->SetVisible(false);
    } else {
        if (FQuickAccessToolBar && FHideQATVisible >= 0)
            FQuickAccessToolBar->SetVisible(FHideQATVisible == 1);
        SetHeight(FOldHeight);
        if (appButton && FHideAppButtonVisible >= 0)
            appButton->SetVisible(FHideAppButtonVisible == 1);
    }
    Invalidate();
}
