#include "ui/toolbar/VodDisabledItemHint.h"

#include "platform/gui/Forms.h"

void TDisabledItemHint::Track(TWinControl* Host, int X, int Y)
{
    // childAt finds disabled widgets too; parts of a control that are not controls themselves
    // (Qt's inner widgets) stand for the control that holds them.
    TControl* found = nullptr;
    for (QWidget* w = Host->childAt(X, Y); w && w != Host && !found; w = w->parentWidget())
        found = dynamic_cast<TControl*>(w);
    if (found == FControl)
        return;
    FControl = found;
    if (HintService)
        HintService->CancelHint();
}

void TDisabledItemHint::Apply(THintInfo& Info, const QString& HostHint) const
{
    if (!FControl || (!Info.HintStr.isEmpty() && Info.HintStr != HostHint))
        return;
    if (!FControl->Enabled() && FControl->ShowHint()) {
        Info.HintStr = FControl->Hint();
        Info.HintControl = FControl;
    }
}

void TDisabledItemHint::Forget(const TControl* Control)
{
    if (Control && FControl == Control)
        FControl = nullptr;
}
