#pragma once
// The common controls the forms use: the page control with its tab sheets, the rich edit
// and the list view, each a TWinControl over a Qt widget.
//
// TPageControl shows a QTabBar along its top and one TTabSheet (the active page) below it,
// inside a raised frame; the other sheets are hidden. A click on a tab runs OnChanging
// (which may refuse the change), then shows that sheet and runs OnChange. Changing the
// active page from code (SetActivePage, SetActivePageIndex) runs neither event.
//
// TRichEdit shows its text in a QTextEdit. Lines() is a string list kept equal to the
// plain text both ways: editing the text marks the list out of date and Lines() brings it up
// to date when it is asked for, so text appended to a long log costs no copy of the whole
// text; changing the list rewrites only the lines that changed, so the formatting of the
// other lines stays. SelAttributes() reads and sets the format of the selection, or, with an
// empty selection, of the text inserted next (SelText). Selection positions count one
// character per line break. Changing HideSelection, moving the caret and scrolling never
// reset the editor's font (which would lay the whole text out again), and touch its palette
// only when what it shows changes.
//
// TListView shows rows (TListItem: caption and sub-items) under column headers
// (TListColumn) in a QTreeWidget.
//
// Error model: list and item indexes out of range raise EListError; nothing else raises.
// No exception leaves a Qt slot (they run through Application->GuardedCall).
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"
#include "platform/gui/EditMenu.h"

#include <memory>
#include <vector>

class QColor;
class QFont;
class QProgressBar;
class QTabBar;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TStringList;
class TStrings;

// Rich edit messages handled by TRichEdit's Dispatch.
constexpr unsigned EM_SETSEL = 0x00B1;      // WParam: start, LParam: end (-1: end of text); start -1 deselects
constexpr unsigned EM_SCROLLCARET = 0x00B7; // scrolls the caret into view

// For a control whose Qt child widget takes the focus and the keys: turns the child's focus
// changes into WM_SETFOCUS / WM_KILLFOCUS (OnEnter, OnExit) and its keys into KeyDown,
// KeyPress and KeyUp of control (OnKeyDown...). True when a handler took the key (set it to
// 0), or a text control ran it as its cut, copy or paste (RunEditorClipboardKey), so the
// child must not see it. Install it from the control's eventFilter.
bool TranslateInnerWidgetEvent(TWinControl* control, QEvent* event);

class TPageControl;

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

// How a page control draws its tabs: tsTabs in a raised frame around the sheet; the button
// styles without a frame, the sheet taking the whole area below the tabs.
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

// ---------------------------------------------------------------------------------------
// Page control
// ---------------------------------------------------------------------------------------

// One page of a page control: a windowed control whose Caption is its tab's text.
class TTabSheet : public TWinControl {
    Q_OBJECT
    WL_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    // The page control the sheet belongs to; setting it makes the sheet its last page (and
    // the page control its Parent). nullptr takes the sheet out.
    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* value);
    // The position among the page control's pages (-1 without one); setting it moves the page.
    int PageIndex() const;
    void SetPageIndex(int value);
    // False hides the tab (the sheet stays a page).
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    // The position among the visible tabs, -1 when the tab is hidden.
    int TabIndex() const;

    // Joining a page control (as Parent) makes the sheet one of its pages.
    void SetParent(TWinControl* parent) override;
    void CMTextChanged(TMessage& message) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
};

class TPageControl : public TWinControl {
    Q_OBJECT
    WL_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return int(FPages.size()); }
    // Raises EListError for a bad index.
    TTabSheet* Pages(int index) const;
    // The page shown (nullptr when there is none). Setting a page of another page control
    // does nothing; no OnChanging or OnChange runs.
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* page);
    // -1 without an active page; an index out of range deselects every page.
    int ActivePageIndex() const;
    void SetActivePageIndex(int value);
    // The page after (or before) current in page order, wrapping; nullptr when none.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward, bool checkTabVisible = true);

    TTabStyle Style() const { return FStyle; }
    void SetStyle(TTabStyle value);

    // The tab bar (for tests and painting). It takes no room while every tab is hidden.
    QTabBar* TabBar() const { return FTabBar; }

    // A tab click: OnChanging may set allowChange to false to keep the current page.
    TTabChangingEvent OnChanging;
    // After a tab click changed the page.
    TNotifyEvent OnChange;

    // Whether the user may leave the current page (runs OnChanging).
    virtual bool CanChange();
    virtual void Change();

    // The sheet area: below the tabs, inside the frame.
    void AdjustClientRect(TRect& rect) override;
    void AlignControls(TControl* control, TRect& rect) override;
    void PaintWindow(HDC dc) override;
    void CMFontChanged(TMessage& message) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    void ShowActivePage();
    void SyncTabs();
    void TabBarChanged(int index);
    int TabBarHeight() const;

    QTabBar* FTabBar = nullptr;
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    bool FSyncingTabs = false;
    TTabStyle FStyle = tsTabs;
};

// ---------------------------------------------------------------------------------------
// Progress bar
// ---------------------------------------------------------------------------------------

enum TProgressBarOrientation { pbHorizontal, pbVertical };

// The standard progress bar over QProgressBar, without a text. Position stays within
// Min..Max; setting Max below Position pulls Position down with it.
class TProgressBar : public TWinControl {
    Q_OBJECT
    WL_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* owner);
    ~TProgressBar() override;

    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    int Step() const { return FStep; }
    void SetStep(int value) { FStep = value; }
    // Position += Step, wrapping to Min past Max.
    void StepIt();
    void StepBy(int delta);
    TProgressBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation value);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool value) { FSmooth = value; }

    QProgressBar* Bar() const { return FBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Show();

    QProgressBar* FBar = nullptr;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
    TProgressBarOrientation FOrientation = pbHorizontal;
    bool FSmooth = false;
};

// ---------------------------------------------------------------------------------------
// Rich edit
// ---------------------------------------------------------------------------------------

class TRichEdit;

enum TAttributeType { atSelected, atDefaultText };

// The character format of a rich edit's selection (atSelected) or of its default text
// (atDefaultText, which is the control's Font).
class TTextAttributes : public TPersistent {
    WL_CLASS(TTextAttributes, TPersistent)
public:
    TTextAttributes(TRichEdit* richEdit, TAttributeType type) : FRichEdit(richEdit), FType(type) {}

    TColor Color() const;
    void SetColor(TColor value);
    // In points.
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles value);
    QString Name() const;
    void SetName(const QString& value);

    void Assign(const TPersistent* source) override;

private:
    TRichEdit* FRichEdit;
    TAttributeType FType;
};

// Clipboard keys and the edit menu as the edit's (EditMenu.h).
class TRichEdit : public TWinControl, public IEditMenuTarget {
    Q_OBJECT
    WL_CLASS(TRichEdit, TWinControl)
public:
    explicit TRichEdit(TComponent* owner);
    ~TRichEdit() override;

    // The lines of the plain text (see the top of this header). Owned by the control. Ask
    // Lines() again after the text changed rather than keeping the pointer: the list catches
    // up with the text here.
    TStringList* Lines() const;
    // The plain text, lines separated by CR LF. Setting it replaces all text (unformatted).
    QString Text() const;
    void SetText(const QString& value);
    void Clear();
    // Replaces all text with a document: rich text (RTF) shows with its bold and italic
    // runs; anything else, RTF that is not well-formed included, shows as plain text
    // (UTF-8 when valid, else 8-bit).
    void LoadDocument(const QByteArray& data);
    // The length of the text in selection positions (one per line break).
    int GetTextLen() const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // Hide the selection while the control has no focus.
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    // Kept for loading and saving text; formatting calls work either way.
    bool PlainText() const { return FPlainText; }
    void SetPlainText(bool value) { FPlainText = value; }

    // The selection: SetSelStart puts the caret there (empty selection); SetSelLength
    // selects from SelStart on. Values are clamped to the text.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    void SelectAll();
    // The selected text (CR LF line breaks); setting replaces the selection with text in the
    // format of SelAttributes and leaves the caret after it.
    QString SelText() const;
    void SetSelText(const QString& value);
    TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
    TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }

    // The clipboard and undo calls; each does nothing where EditCommandApplies says it does
    // not apply (a read-only rich edit copies only).
    bool CanUndo() const;
    void Undo() { RunEditCommand(emUndo); }
    void CutToClipboard() { RunEditCommand(emCut); }
    void CopyToClipboard() { RunEditCommand(emCopy); }
    void PasteFromClipboard() { RunEditCommand(emPaste); }
    void ClearSelection() { RunEditCommand(emDelete); }

    TEditState EditState() const override;
    void RunEditCommand(TEditMenuCommand command) override;

    // The editor widget (for tests).
    QTextEdit* Editor() const { return FEdit; }

    TNotifyEvent OnChange;

    void Dispatch(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The editor's focus and keys (TranslateInnerWidgetEvent).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TTextAttributes;
    void DocumentChanged();
    void LinesChanged();
    // The editor's font; its colours, with those of a selection while the editor has no
    // focus (hidden or shown as HideSelection says). Each changes the editor only when a
    // value differs.
    void ApplyFont();
    void ApplyColors();

    QTextEdit* FEdit = nullptr;
    std::unique_ptr<TStringList> FLines;
    mutable QStringList FKnownLines; // the lines as last synchronised
    mutable bool FLinesStale = false; // the text changed since FLines was last synchronised
    mutable bool FSyncing = false;
    std::unique_ptr<TTextAttributes> FSelAttributes;
    std::unique_ptr<TTextAttributes> FDefAttributes;
    bool FReadOnly = false;
    TScrollStyle FScrollBars = ssNone;
    bool FWordWrap = true;
    bool FHideSelection = true;
    bool FPlainText = false;
};

// ---------------------------------------------------------------------------------------
// List view
// ---------------------------------------------------------------------------------------

class TListView;
class TListItems;
class TListColumns;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// A column header of a report view.
class TListColumn : public TPersistent {
    WL_CLASS(TListColumn, TPersistent)
public:
    TListColumn(TListColumns* owner) : FOwner(owner) {}
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    int Index() const;

private:
    TListColumns* FOwner;
    QString FCaption;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
};

class TListColumns : public TPersistent {
    WL_CLASS(TListColumns, TPersistent)
public:
    explicit TListColumns(TListView* owner) : FOwner(owner) {}
    ~TListColumns() override;
    TListColumn* Add();
    int Count() const { return int(FColumns.size()); }
    // Raises EListError for a bad index.
    TListColumn* Items(int index) const;
    void Delete(int index);
    void Clear();
    TListView* Owner() const { return FOwner; }

private:
    friend class TListColumn;
    void Changed();
    TListView* FOwner;
    std::vector<std::unique_ptr<TListColumn>> FColumns;
};

// A row: the caption is the first column, SubItems the next ones.
class TListItem : public TPersistent {
    WL_CLASS(TListItem, TPersistent)
public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    TStringList* SubItems() const { return FSubItems.get(); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }
    // The row's position in the list.
    int Index() const;
    bool Selected() const;
    void SetSelected(bool value);
    // A value of the program's own (not owned).
    void* Data() const { return FData; }
    void SetData(void* value) { FData = value; }
    void Delete();
    TListItems* Owner() const { return FOwner; }

private:
    friend class TListItems;
    friend class TListView;
    void UpdateRow();
    TListItems* FOwner;
    QTreeWidgetItem* FRow = nullptr;
    QString FCaption;
    std::unique_ptr<TStringList> FSubItems;
    int FImageIndex = -1;
    void* FData = nullptr;
};

class TListItems : public TPersistent {
    WL_CLASS(TListItems, TPersistent)
public:
    explicit TListItems(TListView* owner) : FOwner(owner) {}
    ~TListItems() override;
    // A new row at the end.
    TListItem* Add();
    TListItem* Insert(int index);
    int Count() const { return int(FItems.size()); }
    // Raises EListError for a bad index.
    TListItem* Item(int index) const;
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    TListView* Owner() const { return FOwner; }
    int IndexOf(const TListItem* item) const;

private:
    friend class TListView;
    TListView* FOwner;
    std::vector<std::unique_ptr<TListItem>> FItems;
};

using TLVSelectItemEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;

class TListView : public TWinControl {
    Q_OBJECT
    WL_CLASS(TListView, TWinControl)
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    // vsReport shows the column headers; the other styles show the rows without them.
    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle value);
    // No editing of captions either way (kept for the forms).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Highlight the whole row (true) or its caption only.
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    TListColumns* Columns() const { return FColumns.get(); }
    TListItems* Items() const { return FItems.get(); }
    // The selected row, or nullptr.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    // The selected row's index, -1 without one; setting -1 clears the selection.
    int ItemIndex() const;
    void SetItemIndex(int value);

    // The tree widget (for tests).
    QTreeWidget* TreeWidget() const { return FTree; }

    // A row was selected or deselected (by the user or from code).
    TLVSelectItemEvent OnSelectItem;
    // OnClick runs on a click on a row; OnDblClick on a double click in the view, after the
    // row under the mouse (if any) was selected.

    void CMFontChanged(TMessage& message) override;
    void CMColorChanged(TMessage& message) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Double clicks on the rows (see OnDblClick), and the tree's focus and keys.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TListColumns;
    friend class TListItems;
    friend class TListItem;
    void UpdateColumns();
    TListItem* ItemOfRow(const QTreeWidgetItem* row) const;
    void SelectionChanged();

    QTreeWidget* FTree = nullptr;
    std::unique_ptr<TListColumns> FColumns;
    std::unique_ptr<TListItems> FItems;
    TViewStyle FViewStyle = vsIcon;
    bool FReadOnly = false;
    bool FRowSelect = false;
    TListItem* FLastSelected = nullptr;
    bool FClearing = false;
};

// Registers the page control, tab sheet, rich edit and list view with the property registry.
void RegisterComCtrlsClasses();
