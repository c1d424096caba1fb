// The glow button's action link and its reaction to actions: the action's values, the
// action list's images, and copying one button into another (Action included).
#include "ui/controls/VodGlowButton.h"

#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"

// ---- TVodGlowButtonActionLink -----------------------------------------------------------------

TVodGlowButtonActionLink::TVodGlowButtonActionLink(TControl* client) : TControlActionLink(client)
{
    // While the base constructor runs, a virtual call reaches only the base version of
    // AssignClient. The call is made here so that the override below runs and fills FGlowClient.
    AssignClient(client);
}

// FGlowClient stays null when the client is some other kind of control. The checked and group
// index methods therefore test it before use.
void TVodGlowButtonActionLink::AssignClient(TControl* client)
{
    TControlActionLink::AssignClient(client);
    FGlowClient = dynamic_cast<TVodCustomGlowButton*>(client);
}

// The checked state counts as linked only while the action's Checked equals the button's Down. The
// base test comes first because CustomAction() is dereferenced after it.
bool TVodGlowButtonActionLink::IsCheckedLinked()
{
    const bool linked = TControlActionLink::IsCheckedLinked() && FGlowClient &&
                        CustomAction()->Checked() == FGlowClient->Down();
    // The button keeps a copy of the last answer, so each query refreshes FCheckLinked, also when
    // the result is false.
    if (FGlowClient)
        FGlowClient->FCheckLinked = linked;
    return linked;
}

// Equal values are the link. With group 2 on both sides SetGroupIndex passes a new value on; once
// the button alone has been set to 3, the test fails and the button keeps its 3.
bool TVodGlowButtonActionLink::IsGroupIndexLinked()
{
    const bool linked = FGlowClient && CustomAction() && CustomAction()->GroupIndex() == FGlowClient->GroupIndex();
    if (FGlowClient)
        FGlowClient->FGroupIndexLinked = linked;
    return linked;
}

bool TVodGlowButtonActionLink::IsHelpLinked()
{
    TCustomAction* action = CustomAction();
    return action && action->HelpContext() == FClient->HelpContext() &&
           action->HelpKeyword() == FClient->HelpKeyword() && action->HelpType() == FClient->HelpType();
}

bool TVodGlowButtonActionLink::IsImageIndexLinked()
{
    return TControlActionLink::IsImageIndexLinked() && CustomAction()->ImageIndex() == FImageIndex;
}

void TVodGlowButtonActionLink::SetChecked(bool value)
{
    // A true result also proves that FGlowClient is not null, so the call below needs no test of
    // its own.
    if (IsCheckedLinked())
        FGlowClient->SetDown(value);
}

void TVodGlowButtonActionLink::SetGroupIndex(int value)
{
    if (IsGroupIndexLinked())
        FGlowClient->SetGroupIndex(value);
}

void TVodGlowButtonActionLink::SetImageIndex(int value)
{
    if (!IsGroupIndexLinked())
        return;
    FImageIndex = value;
    FGlowClient->Invalidate();
    FGlowClient->SetImageIndex(value);
}

// ---- The button's side --------------------------------------------------------------------------

TControlActionLinkClass TVodCustomGlowButton::GetActionLinkClass() const
{
    return &NewActionLink<TVodGlowButtonActionLink>;
}

void TVodCustomGlowButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
    TCustomControl::ActionChange(Sender, CheckDefaults);
    if (auto* action = dynamic_cast<TCustomAction*>(Sender)) {
        if (CheckDefaults || FGroupIndex == 0)
            SetGroupIndex(action->GroupIndex());
        // The image index and the checked state are taken over whatever CheckDefaults says.
        SetImageIndex(action->ImageIndex());
        SetDown(action->Checked());
    }
    // Done last, so the size is worked out from the values just taken over.
    if (FAutoSize && Parent())
        DoAutoSize();
}

void TVodCustomGlowButton::SetImageListType(TImageListType value)
{
    if (value == FImageListType)
        return;
    FImageListType = value;
    DoAutoSize();
    Invalidate();
}

TCustomImageList* TVodCustomGlowButton::EnsureInternalImages()
{
    // Created on first demand and owned by the button, so callers must not delete the returned
    // list. ChosenImages falls back on it when the button has no other list.
    if (!FInternalImages)
        FInternalImages = std::make_unique<TImageList>(nullptr);
    return FInternalImages.get();
}

// On entry images and imageEnabled hold the button's own choice, which this may replace. Without
// an action, with a negative image index or without an action list, both stay as they are, and so
// does FImageIndex.
void TVodCustomGlowButton::ApplyActionImages(TCustomImageList*& images, bool& imageEnabled, bool measuring)
{
    auto* action = dynamic_cast<TCustomAction*>(Action());
    if (!action || action->ImageIndex() < 0 || !action->ActionList())
        return;
    TCustomActionList* list = action->ActionList();
    bool supplied = false;
    // A candidate replaces the list only if the button has none or FImageListType is ipActionList.
    // A rejected candidate still sets supplied: a button with its own images and an action with
    // index 4 draws entry 4 of its own list.
    auto offer = [&](TCustomImageList* candidate, bool enabled) {
        if (!candidate)
            return;
        supplied = true;
        if (!images || FImageListType == ipActionList) {
            images = candidate;
            imageEnabled = enabled;
        }
    };
    if (auto* manager = dynamic_cast<TActionManager*>(list); manager && !measuring) {
        // A list of disabled images is offered with true, since its entries are to be drawn in
        // full colour. If no list results from this, the normal images follow below with
        // Enabled(), here false, and are drawn greyed.
        if (!Enabled())
            offer(FButtonSizeState > bsLabel && manager->LargeDisabledImages() ? manager->LargeDisabledImages()
                                                                               : manager->DisabledImages(),
                  true);
        if (Enabled() || !images)
            offer(FButtonSizeState == bsLarge && manager->LargeImages() ? manager->LargeImages() : manager->Images(),
                  Enabled());
    } else if (list->InheritsFrom(QStringLiteral("TActionList"))) {
        // A measuring pass must not change the button: with differing indexes it leaves here, so
        // the assignment at the end can only store the value FImageIndex already has.
        if (measuring && action->ImageIndex() != FImageIndex)
            return;
        offer(list->Images(), Enabled());
    }
    if (supplied)
        FImageIndex = action->ImageIndex();
}

void TVodCustomGlowButton::Assign(const TPersistent* Source)
{
    const auto* other = dynamic_cast<const TVodCustomGlowButton*>(Source);
    if (!other)
        return;
    SetAlign(other->Align());
    // Set before the single values, because taking on an action can bring in its caption, image
    // index and checked state. The setters below then put the source's own values over them.
    SetAction(other->Action());
    SetAnchors(other->Anchors());
    SetAntiAlias(other->AntiAlias());
    SetAutoSize(other->AutoSize());
    SetBorderStyle(other->BorderStyle());
    SetCancel(other->Cancel());
    SetCaption(other->Caption());
    SetDefault(other->Default());
    SetFont(other->Font());
    SetImageIndex(other->ImageIndex());
    SetImages(other->Images());
    SetDisabledImages(other->DisabledImages());
    SetDisabledPicture(other->DisabledPicture());
    SetFocusType(other->FocusType());
    SetHotImages(other->HotImages());
    SetHotPicture(other->HotPicture());
    SetDownPicture(other->DownPicture());
    SetMarginVert(other->MarginVert());
    SetMarginHorz(other->MarginHorz());
    SetModalResult(other->ModalResult());
    SetNotes(other->Notes());
    SetNotesFont(other->NotesFont());
    SetOfficeHint(other->OfficeHint());
    // Copied after the font, so the source's flag stands even if setting a font changes it.
    SetParentFont(other->ParentFont());
    SetPicture(other->Picture());
    SetPopupMenu(other->PopupMenu());
    SetPosition(other->Position());
    SetInitRepeatPause(other->InitRepeatPause());
    SetRepeatPause(other->RepeatPause());
    SetRepeatClick(other->RepeatClick());
    SetRounded(other->Rounded());
    SetShortCutHint(other->ShortCutHint());
    SetShortCutHintPos(other->ShortCutHintPos());
    SetShowCaption(other->ShowCaption());
    SetShowDisabled(other->ShowDisabled());
    SetSpacing(other->Spacing());
    SetTransparent(other->Transparent());
    SetTrimming(other->Trimming());
    SetWordWrap(other->WordWrap());
    SetShowHint(other->ShowHint());
    SetParentShowHint(other->ParentShowHint());
    if (Parent() && other->TabOrder() >= 0)
        SetTabOrder(other->TabOrder());
    SetTabStop(other->TabStop());
    SetVisible(other->Visible());
    SetDown(other->Down());
}
