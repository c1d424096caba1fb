// The customizer's published properties in the property registry.
#include "ui/ribbon/VodToolBarCustomizer.h"

#include "platform/core/Properties.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "ui/ribbon/VodCustomizeOption.h"
#include "ui/toolbar/VodToolBarControl.h"

// Each chain passes member pointers, usually a getter and a setter, so a write through the
// registry runs the setter with its side effects. A Default call belongs to the Property named
// just before it, so a property inserted between the two would take over that default. Registered
// names are plain strings: renaming a C++ member leaves them unchanged, and the two can drift
// apart unnoticed by the compiler.
void RegisterVodToolBarCustomizerClasses()
{
    using I = TATBCommand;
    // The item names its collection here through CollectionItem, and the collection registered
    // next names this class back, so the two registrations have to stay in step. ItemIndex is the
    // one property with a default, -1, a value no zero-based index can take. OnExecute passes a
    // single member pointer instead of a getter and setter pair.
    RegisterClass<I, TCollectionItem>()
        .CollectionItem<TATBCommands>()
        .Property("Caption", &I::Caption, &I::SetCaption)
        .Property("ItemIndex", &I::ItemIndex, &I::SetItemIndex)
        .Default(-1)
        .Object("Action", "TBasicAction", &I::Action, &I::SetAction)
        .Event("OnExecute", "TNotifyEvent", &I::OnExecute);
    // The item class is given by StaticRegistryName instead of a literal, so this link follows the
    // class's own registry name if that changes.
    RegisterClass<TATBCommands, TCollection>().Container(TContainerShape::Collection, I::StaticRegistryName());

    using B = TButtonProperties;
    // Caption, Hint and Glyph carry boolean defaults here, so they are switches and not the text
    // or picture itself; the command's Caption above has no default. Visible is the odd one out
    // with false. A changed default should be compared with the value a new object starts with,
    // since this call only describes the property.
    RegisterClass<B, TPersistent>()
        .Persistent()
        .Property("Caption", &B::Caption, &B::SetCaption)
        .Default(true)
        .Property("ShowCaption", &B::ShowCaption, &B::SetShowCaption)
        .Default(true)
        .Property("Visible", &B::Visible, &B::SetVisible)
        .Default(false)
        .Property("Hint", &B::Hint, &B::SetHint)
        .Default(true)
        .Property("Glyph", &B::Glyph, &B::SetGlyph)
        .Default(true);

    using O = TCustomizedOptions;
    // Seven switches, all with default true except DeleteAll, which is false. When adding one,
    // place its Default directly after its own Property call.
    RegisterClass<O, TPersistent>()
        .Persistent()
        .Property("AddButton", &O::AddButton, &O::SetAddButton)
        .Default(true)
        .Property("ReOrder", &O::ReOrder, &O::SetReOrder)
        .Default(true)
        .Property("Delete", &O::Delete, &O::SetDelete)
        .Default(true)
        .Property("DeleteAll", &O::DeleteAll, &O::SetDeleteAll)
        .Default(false)
        .Property("AddSeparator", &O::AddSeparator, &O::SetAddSeparator)
        .Default(true)
        .Property("AddGlowButton", &O::AddGlowButton, &O::SetAddGlowButton)
        .Default(true)
        .Property("EditButton", &O::EditButton, &O::SetEditButton)
        .Default(true);

    using D = TDialogSettings;
    // Only the first five properties, EditCaption to EditGlyphVisible, declare a default, and
    // LargeIcon is the one with false. Everything from Caption to Customize has none, including
    // the names that end in Check, which sit among the labels and hints and are not declared as
    // switches with a default.
    RegisterClass<D, TPersistent>()
        .Persistent()
        .Property("EditCaption", &D::EditCaption, &D::SetEditCaption)
        .Default(true)
        .Property("EditGlyphPosition", &D::EditGlyphPosition, &D::SetEditGlyphPosition)
        .Default(true)
        .Property("LargeIcon", &D::LargeIcon, &D::SetLargeIcon)
        .Default(false)
        .Property("EditGlyph", &D::EditGlyph, &D::SetEditGlyph)
        .Default(true)
        .Property("EditGlyphVisible", &D::EditGlyphVisible, &D::SetEditGlyphVisible)
        .Default(true)
        .Property("Caption", &D::Caption, &D::SetCaption)
        .Property("ToolBarLabel", &D::ToolBarLabel, &D::SetToolBarLabel)
        .Property("CommandLabel", &D::CommandLabel, &D::SetCommandLabel)
        .Property("CaptionLabel", &D::CaptionLabel, &D::SetCaptionLabel)
        .Property("GlyphPosLabel", &D::GlyphPosLabel, &D::SetGlyphPosLabel)
        .Property("LargeIconCheck", &D::LargeIconCheck, &D::SetLargeIconCheck)
        .Property("TopHint", &D::TopHint, &D::SetTopHint)
        .Property("UpHint", &D::UpHint, &D::SetUpHint)
        .Property("DownHint", &D::DownHint, &D::SetDownHint)
        .Property("BottomHint", &D::BottomHint, &D::SetBottomHint)
        .Property("AddHint", &D::AddHint, &D::SetAddHint)
        .Property("AddGlowButtonHint", &D::AddGlowButtonHint, &D::SetAddGlowButtonHint)
        .Property("AddSeparatorHint", &D::AddSeparatorHint, &D::SetAddSeparatorHint)
        .Property("DeleteHint", &D::DeleteHint, &D::SetDeleteHint)
        .Property("DeleteAllHint", &D::DeleteAllHint, &D::SetDeleteAllHint)
        .Property("EditHint", &D::EditHint, &D::SetEditHint)
        .Property("OKButtonCaption", &D::OKButtonCaption, &D::SetOKButtonCaption)
        .Property("OKButtonHint", &D::OKButtonHint, &D::SetOKButtonHint)
        .Property("CancelButtonCaption", &D::CancelButtonCaption, &D::SetCancelButtonCaption)
        .Property("CancelButtonHint", &D::CancelButtonHint, &D::SetCancelButtonHint)
        .Property("ResetButtonCaption", &D::ResetButtonCaption, &D::SetResetButtonCaption)
        .Property("ResetButtonHint", &D::ResetButtonHint, &D::SetResetButtonHint)
        .Property("GlyphPositionLeftCaption", &D::GlyphPositionLeftCaption, &D::SetGlyphPositionLeftCaption)
        .Property("GlyphPositionTopCaption", &D::GlyphPositionTopCaption, &D::SetGlyphPositionTopCaption)
        .Property("GlyphPositionRightCaption", &D::GlyphPositionRightCaption, &D::SetGlyphPositionRightCaption)
        .Property("GlyphPositionBottomCaption", &D::GlyphPositionBottomCaption, &D::SetGlyphPositionBottomCaption)
        .Property("GlyphEditNoneIconCaption", &D::GlyphEditNoneIconCaption, &D::SetGlyphEditNoneIconCaption)
        .Property("ButtonEditCaption", &D::ButtonEditCaption, &D::SetButtonEditCaption)
        .Property("ButtonEditCaptionLabel", &D::ButtonEditCaptionLabel, &D::SetButtonEditCaptionLabel)
        .Property("ButtonEditHintLabel", &D::ButtonEditHintLabel, &D::SetButtonEditHintLabel)
        .Property("ButtonEditIconLabel", &D::ButtonEditIconLabel, &D::SetButtonEditIconLabel)
        .Property("ButtonEditCaptionCheck", &D::ButtonEditCaptionCheck, &D::SetButtonEditCaptionCheck)
        .Property("ButtonEditVisibleCheck", &D::ButtonEditVisibleCheck, &D::SetButtonEditVisibleCheck)
        .Property("Customize", &D::Customize, &D::SetCustomize);

    using C = TVodToolBarCustomizer;
    // Commands, ButtonProperties, DialogSettings and Options refer by string to classes registered
    // earlier in this function, so those strings must match the registered names exactly.
    // VodToolBar takes its type name from the class instead. Both image lists are declared as
    // TCustomImageList, the base type, and not as a concrete list. EnablePersistence defaults to
    // true while FileName declares no default.
    RegisterClass<C, TComponent>()
        .Component()
        .Object("VodToolBar", TVodToolBar::StaticRegistryName(), &C::VodToolBar, &C::SetVodToolBar)
        .Object("LargeImages", "TCustomImageList", &C::LargeImages, &C::SetLargeImages)
        .Object("SmallImages", "TCustomImageList", &C::SmallImages, &C::SetSmallImages)
        .Object("Commands", "TATBCommands", &C::Commands, &C::SetCommands)
        .Property("EnablePersistence", &C::EnablePersistence, &C::SetEnablePersistence)
        .Default(true)
        .Property("FileName", &C::FileName, &C::SetFileName)
        .Object("ButtonProperties", "TButtonProperties", &C::ButtonProperties, &C::SetButtonProperties)
        .Object("DialogSettings", "TDialogSettings", &C::DialogSettings, &C::SetDialogSettings)
        .Object("Options", "TCustomizedOptions", &C::Options, &C::SetOptions)
        .Event("OnBeforeDisplay", "TNotifyEvent", &C::OnBeforeDisplay)
        .Event("OnAfterPost", "TNotifyEvent", &C::OnAfterPost)
        .Event("OnCanShow", "TCustomizerCanShowEvent", &C::OnCanShow);

    // Registered as a component with no properties of its own here; the second template argument
    // ties it to TOptionSelectorPanel as its base.
    RegisterClass<TCustomizeOption, TOptionSelectorPanel>().Component();
}
