#pragma once
// The toolbar customizer: a non-visual component that lets the user rearrange one toolbar at
// run time in a modal dialog (CustomizerU.h) and keeps the result in an INI layout file.
//
// The file holds two sections: [<Name>] with the customized layout and [<Name>Org] with the
// layout the toolbar had when it was loaded. The toolbar calls SaveDefaultLayout then
// LoadLayout at the end of its loading; its ShowCustomizer calls ShowDialog. A layout load
// parks the controls it takes off the toolbar (no parent, hidden) so that a reset can put
// them back; a reset frees what it takes off.
//
// Files: VodToolBarCustomizer.cpp (model, dialog showing), VodToolBarCustomizer_Layout.cpp
// (the layout file), VodToolBarCustomizer_Registration.cpp (published properties).
//
// Error model: the layout operations never raise: unreadable values take their defaults and
// unusable entries are skipped. Thread-safety: UI thread only.
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/gdiplus/GdiTypes.h"
#include "ui/toolbar/VodToolBarCustomizerIF.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TBasicAction;
class TControl;
class TCustomIniFile;
class TMemIniFile;
class TCustomImageList;
class TVodToolBar;
class TVodToolBarCustomizer;

// One command the user may add as a button.
class TATBCommand : public TCollectionItem {
    WL_CLASS(TATBCommand, TCollectionItem)
public:
    explicit TATBCommand(TCollection* Collection);
    ~TATBCommand() override;

    // Every space becomes "_" when set ("Save As" is kept as "Save_As").
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    // Image index of the command's button; -1 none.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value) { FItemIndex = Value; }
    // The action linked to buttons made from the command; a TCustomAction also gives its
    // caption. Cleared when the action is freed.
    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value);
    // Becomes the OnClick of buttons made from the command.
    TNotifyEvent OnExecute;

    // From another TATBCommand: Caption (through its setter) and OnExecute; from a loose
    // item (outside any collection, as streaming reads one) every value.
    void Assign(const TPersistent* Source) override;
    QString DisplayName() const override;

private:
    QString FCaption;
    int FItemIndex = -1;
    TBasicAction* FAction = nullptr;
};

// The customizer's commands. OnChange is kept for the owner but never fired.
class TATBCommands : public TCollection {
    WL_CLASS(TATBCommands, TCollection)
public:
    explicit TATBCommands(TVodToolBarCustomizer* AOwner);

    TATBCommand* Add();
    TATBCommand* Insert(int Index);
    TATBCommand* Items(int Index) const;
    void SetItems(int Index, const TATBCommand* Value);
    TVodToolBarCustomizer* Customizer() const { return FOwner; }
    TNotifyEvent OnChange;

private:
    TVodToolBarCustomizer* FOwner;
};

// Which button properties the user may edit and the customized section carries.
class TButtonProperties : public TPersistent {
    WL_CLASS(TButtonProperties, TPersistent)
public:
    bool Caption() const { return FCaption; }
    void SetCaption(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Hint() const { return FHint; }
    void SetHint(bool Value);
    bool Glyph() const { return FGlyph; }
    void SetGlyph(bool Value);
    // Fired by every setter that changes a value.
    TNotifyEvent OnChange;
    // From a TButtonProperties: the five values, without OnChange.
    void Assign(const TPersistent* Source) override;

private:
    void Change();
    bool FCaption = true;
    bool FShowCaption = true;
    bool FVisible = false;
    bool FHint = true;
    bool FGlyph = true;
};

// Which editing actions the dialog offers.
class TCustomizedOptions : public TPersistent {
    WL_CLASS(TCustomizedOptions, TPersistent)
public:
    bool AddButton() const { return FAddButton; }
    void SetAddButton(bool Value);
    bool ReOrder() const { return FReOrder; }
    void SetReOrder(bool Value);
    bool Delete() const { return FDelete; }
    void SetDelete(bool Value);
    bool DeleteAll() const { return FDeleteAll; }
    void SetDeleteAll(bool Value);
    bool AddSeparator() const { return FAddSeparator; }
    void SetAddSeparator(bool Value);
    bool AddGlowButton() const { return FAddGlowButton; }
    void SetAddGlowButton(bool Value);
    bool EditButton() const { return FEditButton; }
    void SetEditButton(bool Value);
    TNotifyEvent OnChange;
    // From a TCustomizedOptions: all seven values.
    void Assign(const TPersistent* Source) override;

private:
    void Change();
    bool FAddButton = true;
    bool FReOrder = true;
    bool FDelete = true;
    bool FDeleteAll = false;
    bool FAddSeparator = true;
    bool FAddGlowButton = true;
    bool FEditButton = true;
};

// A stored value with a getter and a setter that only stores.
#define WL_DIALOG_SETTING(Type, Name, Initial)                                                                         \
public:                                                                                                                \
    Type Name() const                                                                                                  \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const Type& Value)                                                                                  \
    {                                                                                                                  \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name = Initial;

// Texts of both dialogs and what the main dialog offers.
class TDialogSettings : public TPersistent {
    WL_CLASS(TDialogSettings, TPersistent)
public:
    // From a TDialogSettings: every value.
    void Assign(const TPersistent* Source) override;

    // Caption edit shown; glyph position choice shown (and applied from the file); large-icon
    // check box shown (also needs LargeImages); icon choice enabled and shown.
    WL_DIALOG_SETTING(bool, EditCaption, true)
    WL_DIALOG_SETTING(bool, EditGlyphPosition, true)
    WL_DIALOG_SETTING(bool, LargeIcon, false)
    WL_DIALOG_SETTING(bool, EditGlyph, true)
    WL_DIALOG_SETTING(bool, EditGlyphVisible, true)
    // The main dialog.
    WL_DIALOG_SETTING(QString, Caption, QStringLiteral("Customizer"))
    WL_DIALOG_SETTING(QString, ToolBarLabel, QStringLiteral("ToolBar Items:"))
    WL_DIALOG_SETTING(QString, CommandLabel, QStringLiteral("Commands"))
    WL_DIALOG_SETTING(QString, CaptionLabel, QStringLiteral("Caption"))
    WL_DIALOG_SETTING(QString, GlyphPosLabel, QStringLiteral("Glyph Position"))
    WL_DIALOG_SETTING(QString, LargeIconCheck, QStringLiteral("Large Icon"))
    WL_DIALOG_SETTING(QString, TopHint, QStringLiteral("Move to Top"))
    WL_DIALOG_SETTING(QString, UpHint, QStringLiteral("Move Up"))
    WL_DIALOG_SETTING(QString, DownHint, QStringLiteral("Move Down"))
    WL_DIALOG_SETTING(QString, BottomHint, QStringLiteral("Move to Bottom"))
    WL_DIALOG_SETTING(QString, AddHint, QStringLiteral("Add Item"))
    WL_DIALOG_SETTING(QString, AddGlowButtonHint, QStringLiteral("Insert GlowButton"))
    WL_DIALOG_SETTING(QString, AddSeparatorHint, QStringLiteral("Add Separator"))
    WL_DIALOG_SETTING(QString, DeleteHint, QStringLiteral("Delete Item"))
    WL_DIALOG_SETTING(QString, DeleteAllHint, QStringLiteral("Delete All"))
    WL_DIALOG_SETTING(QString, EditHint, QStringLiteral("Edit Item"))
    // Both dialogs' OK and Cancel; the main dialog's Reset.
    WL_DIALOG_SETTING(QString, OKButtonCaption, QStringLiteral("&Ok"))
    WL_DIALOG_SETTING(QString, OKButtonHint, QString())
    WL_DIALOG_SETTING(QString, CancelButtonCaption, QStringLiteral("&Cancel"))
    WL_DIALOG_SETTING(QString, CancelButtonHint, QString())
    WL_DIALOG_SETTING(QString, ResetButtonCaption, QStringLiteral("&Reset"))
    WL_DIALOG_SETTING(QString, ResetButtonHint, QString())
    // Glyph position entries 0..3 and the last entry of the icon choices.
    WL_DIALOG_SETTING(QString, GlyphPositionLeftCaption, QStringLiteral("Left"))
    WL_DIALOG_SETTING(QString, GlyphPositionTopCaption, QStringLiteral("Top"))
    WL_DIALOG_SETTING(QString, GlyphPositionRightCaption, QStringLiteral("Right"))
    WL_DIALOG_SETTING(QString, GlyphPositionBottomCaption, QStringLiteral("Bottom"))
    WL_DIALOG_SETTING(QString, GlyphEditNoneIconCaption, QStringLiteral("None"))
    // The button dialog.
    WL_DIALOG_SETTING(QString, ButtonEditCaption, QStringLiteral("Customize Button"))
    WL_DIALOG_SETTING(QString, ButtonEditCaptionLabel, QStringLiteral("Caption"))
    WL_DIALOG_SETTING(QString, ButtonEditHintLabel, QStringLiteral("Hint"))
    WL_DIALOG_SETTING(QString, ButtonEditIconLabel, QStringLiteral("Icon"))
    WL_DIALOG_SETTING(QString, ButtonEditCaptionCheck, QStringLiteral("Show Caption"))
    WL_DIALOG_SETTING(QString, ButtonEditVisibleCheck, QStringLiteral("Visible"))
    // Prefix of the toolbar's Customize entry ("Customize <toolbar caption>").
    WL_DIALOG_SETTING(QString, Customize, QStringLiteral("Customize"))
};

#undef WL_DIALOG_SETTING

// The dialog's record of one entry of its toolbar list.
class TATBItemProp : public TObject {
public:
    // The toolbar control the entry stands for; nullptr for an entry added in the dialog.
    TObject* DEZItem = nullptr;
    // The entry or its control was created by the customizer.
    bool CustomizerCreated = false;
    // Kind of an entry added in the dialog.
    bool IsSeparator = false;
    bool IsDEZButton = false;
    bool IsGlowButton = false;
    // Icon (-1 none) and whether it was chosen explicitly.
    int ImageIndex = -1;
    bool ForceImageIndex = false;
    // Texts; a separator added in the dialog keeps its generated name in Caption.
    QString Caption;
    QString Hint;
    bool ShowCaption = false;
    bool Visible = true;
    // Index into the customizer's Commands; -1 none.
    int CommandID = -1;
    // Free for the caller.
    QString ID;
};

// What the main dialog's OK writes to the customized section: the optional controls'
// values (only when shown) and the list entries (text and record, the record may be null).
struct TCustomizedLayout {
    std::optional<QString> Caption;
    std::optional<int> GlyphPosition;
    std::optional<bool> LargeIcon;
    std::vector<std::pair<QString, TATBItemProp*>> Items;
};

// Moves or vetoes the dialog (screen coordinates of its top-left corner).
using TCustomizerCanShowEvent = std::function<void(TObject* Sender, int& X, int& Y, bool& CanShow)>;

class TVodToolBarCustomizer : public TComponent, public IVodToolBarCustomizer {
    WL_CLASS(TVodToolBarCustomizer, TComponent)
public:
    explicit TVodToolBarCustomizer(TComponent* AOwner);
    // Frees the owned objects and the deleted-items list (not its controls: the toolbar owns
    // them) and tells the toolbar.
    ~TVodToolBarCustomizer() override;

    // The customized toolbar; setting it registers the customizer with it (and unregisters
    // from a previous toolbar that has this customizer).
    TVodToolBar* VodToolBar() const { return FVodToolBar; }
    void SetVodToolBar(TVodToolBar* Value);
    TCustomImageList* LargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* Value);
    TCustomImageList* SmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* Value);
    TATBCommands* Commands() const { return FCommands; }
    void SetCommands(TATBCommands* Value);
    // Without it no layout is written or read.
    bool EnablePersistence() const { return FEnablePersistence; }
    void SetEnablePersistence(bool Value) { FEnablePersistence = Value; }
    // The layout file; "\" separates folders as "/" does. A change at run time (not while
    // loading) saves the default layout and loads the customized one.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& Value);
    TButtonProperties* ButtonProperties() const { return FButtonProperties; }
    void SetButtonProperties(TButtonProperties* Value);
    TDialogSettings* DialogSettings() const { return FDialogSettings; }
    void SetDialogSettings(TDialogSettings* Value);
    TCustomizedOptions* Options() const { return FOptions; }
    void SetOptions(TCustomizedOptions* Value);

    TNotifyEvent OnBeforeDisplay;
    TNotifyEvent OnAfterPost;
    TCustomizerCanShowEvent OnCanShow;

    // ---- Layout file (VodToolBarCustomizer_Layout.cpp) -----------------------------------
    // Applies the customized section to the toolbar (nothing without one).
    virtual void LoadLayout();
    // Shows the dialog beside the toolbar and acts on its result.
    virtual void ShowDialog();
    // Applies the default section, frees what it takes off, erases the customized section.
    virtual void RestoreDefaultLayout();
    // Writes the toolbar's current layout to the default section.
    virtual void SaveDefaultLayout();
    // Shows the dialog.
    void Show() { ShowDialog(); }

    // The toolbar control named Name (case-insensitive), nullptr for an empty name.
    TControl* FindToolBarControl(const QString& Name) const;
    // Controls a layout took off the toolbar (parked without parent, hidden).
    const std::vector<TControl*>& DeletedItems() const { return FDeleteItems; }
    // Where the dialog opens for a dialog of width x height: the point below the toolbar's
    // right end, kept inside the screen's work area.
    TPoint DialogPosition(int width, int height) const;

    // IVodToolBarCustomizer
    TComponent* CustomizerComponent() override { return this; }
    QString CustomizeText() const override;
    void ToolBarLoaded() override;
    void ShowCustomizerDialog() override { ShowDialog(); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool CanPersist() const;
    void WithLayoutFile(bool save, const std::function<void(TMemIniFile&)>& work);
    // Takes control off the toolbar into the deleted-items list.
    void ParkControl(TControl* control);
    // The parked control of that name put back on the toolbar, or nullptr.
    TControl* TakeBackParked(const QString& name);
    // The control a layout entry i of class className creates, or nullptr (unknown class,
    // invalid or taken name).
    TControl* CreateLayoutControl(
        const TCustomIniFile& ini, const QString& section, int i, const QString& name, const QString& className);
    // Entry i's button properties, each under its ButtonProperties flag.
    void ApplyItemProperties(const TCustomIniFile& ini, const QString& section, int i, TControl* control);
    // LargeImages with the large-icon flag, else SmallImages when set.
    void ApplyImages(bool largeIcon);

    TVodToolBar* FVodToolBar = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    TCustomImageList* FSmallImages = nullptr;
    TATBCommands* FCommands = nullptr;
    bool FEnablePersistence = true;
    QString FFileName = QStringLiteral(".\\untitled.ini");
    TButtonProperties* FButtonProperties = nullptr;
    TDialogSettings* FDialogSettings = nullptr;
    TCustomizedOptions* FOptions = nullptr;
    std::vector<TControl*> FDeleteItems;
    bool FDialogShowing = false;
};

// Writes the customized section from the dialog's entries (OK of the main and the button
// dialog): clears the section, then writes the shown controls' values and each entry. An
// entry added in the dialog gets a valid name unique among every component the toolbar owns
// (parked ones included) and the names of this save, compared case-insensitively:
// "ADVTOOLBARBUTTON" + N, "VodToolBarSeparator" + N, a glow button its text when that is a
// free identifier, else "ADVCUSTOMGLOWBUTTON" + N. Writes key by key through TIniFile
// (UTF-8 without BOM). Nothing without EnablePersistence or a FileName. A file that cannot
// be written raises EIniFileException "Unable to write to <file>" (the old file stays whole).
void WriteCustomizedSection(TVodToolBarCustomizer* c, const TCustomizedLayout& layout);

// Registers the customizer's classes and published properties, and TCustomizeOption.
void RegisterVodToolBarCustomizerClasses();
