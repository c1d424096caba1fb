#pragma once
// Three small support types of the ribbon pager (VodToolBarPager.h):
// - TATBTabSettings, the pager's TabSettings: tab margins, spacing, height, and the
//   process-wide tab-glass flag;
// - TATBTabScroller, a plain scroll range that the pager uses for its tab row and each page
//   for its toolbars;
// - TTabGroups of TTabGroupItem, the pager's TabGroups: coloured captions over runs of
//   neighbouring tabs.
//
// Membership: a page belongs to the first group, in collection order, whose TabIndexStart <=
// page index <= TabIndexEnd; indexes are positions in the pager's page list, hidden pages
// included. Groups with the initial -1 bounds hold no page.
//
// Error model: nothing here raises but Assign from an unrelated class (EConvertError).
// Thread-safety: UI thread only.
#include "platform/core/Collection.h"
#include "platform/gui/Controls.h"

#include <memory>

class TGroupAppearance;
class TVodToolBarPager;

// The pager's tab geometry. Each setter stores a changed value and fires OnChange; an equal
// value does nothing.
class TATBTabSettings : public TPersistent {
    WL_UNIT_CLASS(VodToolBar, TATBTabSettings, TPersistent)
public:
    TATBTabSettings();

    // Space left and right of a tab's text (4 each).
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int Value);
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int Value);
    // Space before the first tab (60) and after the last (0, always stored).
    int StartMargin() const { return FStartMargin; }
    void SetStartMargin(int Value);
    int EndMargin() const { return FEndMargin; }
    void SetEndMargin(int Value);
    // Tab height (26); 0 hides the tab row.
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Gap between neighbouring tabs (4).
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    // Not stored here: reads the process-wide tab-glass flag (GlobalTabGlass); writing a
    // value that differs from the flag sets it and fires OnGlassChange. Every pager shares it.
    bool Glass() const;
    void SetGlass(bool Value);

    // From another TATBTabSettings: LeftMargin, RightMargin, Height, StartMargin and EndMargin
    // through their setters (not Spacing, not Glass).
    void Assign(const TPersistent* Source) override;

    // The lower limits the tab fitting may squeeze the spacing and the margins down to.
    int FMinSpacing = 3;
    int FMinMargin = 3;

    TNotifyEvent OnChange;
    TNotifyEvent OnGlassChange;

private:
    void Changed();

    int FLeftMargin = 4;
    int FRightMargin = 4;
    int FStartMargin = 60;
    int FEndMargin = 0;
    int FHeight = 26;
    int FSpacing = 4;
};

// A scroll range: Min <= Position <= Max is the callers' business (Position is not clamped).
class TATBTabScroller : public TObject {
    WL_UNIT_CLASS(VodToolBar, TATBTabScroller, TObject)
public:
    int Min() const { return FMin; }
    // Stored only when Max >= Value.
    void SetMin(int Value);
    int Max() const { return FMax; }
    // Stored only when Value >= Min.
    void SetMax(int Value);
    int Position() const { return FPosition; }
    void SetPosition(int Value) { FPosition = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // Min < Position, Position < Max.
    bool CanGoBack() const { return FMin < FPosition; }
    bool CanGoForward() const { return FPosition < FMax; }

private:
    int FMin = 0;
    int FMax = 0;
    int FPosition = 0;
    bool FVisible = false;
};

class TTabGroups;

// One tab group. Every setter stores a changed value and then fires the collection's
// OnChange (an equal value does nothing); so does a change of the owned GroupAppearance.
// Destroying an item fires the collection's OnChange first.
class TTabGroupItem : public TCollectionItem {
    WL_UNIT_CLASS(VodToolBar, TTabGroupItem, TCollectionItem)
public:
    explicit TTabGroupItem(TCollection* Collection);
    ~TTabGroupItem() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    // taLeftJustify, always stored.
    TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TAlignment Value);
    // True: painted with the styler's GroupAppearance; False: with the item's own.
    bool DefaultAppearance() const { return FDefaultAppearance; }
    void SetDefaultAppearance(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // Page-list indexes of the group's first and last tab (-1: none).
    int TabIndexStart() const { return FTabIndexStart; }
    void SetTabIndexStart(int Value);
    int TabIndexEnd() const { return FTabIndexEnd; }
    void SetTabIndexEnd(int Value);
    // The group's own colours, owned by the item; the setter copies.
    TGroupAppearance* GroupAppearance() const { return FGroupAppearance.get(); }
    void SetGroupAppearance(const TGroupAppearance* Value);
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 Value) { FTag = Value; }
    QString WideCaption() const { return FWideCaption; }
    void SetWideCaption(const QString& Value);
    // Free for the application (not owned).
    TObject* GroupObject() const { return FObject; }
    void SetGroupObject(TObject* Value) { FObject = Value; }

    // One colour for the whole group: DefaultAppearance off, the pager's styler's
    // GroupAppearance copied when there is one, then the border, face and tab border colours.
    void SetCustomColor(TColor Color);

    // From another TTabGroupItem: Caption, ImageIndex, TabIndexStart and TabIndexEnd through
    // the setters, Tag and GroupObject directly. A source outside any collection (what the
    // streaming system reads a stored item into) also gives CaptionAlignment,
    // DefaultAppearance, WideCaption and GroupAppearance.
    void Assign(const TPersistent* Source) override;

    // Extra margin on each side of every tab of the group so that its tabs are together at
    // least as wide as its caption (computed by the pager's tab layout), and the value in use
    // after squeezing.
    int FTabExtraXMargin = 0;
    int FTabCurrentExtraXMargin = 0;

private:
    TTabGroups* Groups() const;
    void Changed();

    QString FCaption;
    TAlignment FCaptionAlignment = taLeftJustify;
    bool FDefaultAppearance = true;
    int FImageIndex = -1;
    int FTabIndexStart = -1;
    int FTabIndexEnd = -1;
    std::unique_ptr<TGroupAppearance> FGroupAppearance;
    qint64 FTag = 0;
    QString FWideCaption;
    TObject* FObject = nullptr;
};

// The pager's tab groups. Item changes reach the pager only through OnChange.
class TTabGroups : public TCollection {
    WL_UNIT_CLASS(VodToolBar, TTabGroups, TCollection)
public:
    explicit TTabGroups(TVodToolBarPager* AOwner);

    // The pager given to the constructor.
    TVodToolBarPager* GetOwner() const { return FOwner; }
    TTabGroupItem* Add();
    TTabGroupItem* Insert(int Index);
    TTabGroupItem* Items(int Index) const;
    void SetItems(int Index, const TTabGroupItem* Value);

    TNotifyEvent OnChange;

private:
    TVodToolBarPager* FOwner;
};

// Registers the published properties of the classes above.
void RegisterVodTabSettingsClasses();
