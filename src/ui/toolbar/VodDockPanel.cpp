// The dock panel: docking and undocking toolbars, its styler, painting, loading and
// destruction. The layout's save and load are in VodDockPanel_Persistence.cpp.
#include "ui/toolbar/VodDockPanel.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/Forms.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QEvent>
#include <cmath>

namespace {

// Keeps the docked toolbars in a list and in rows, paints the area behind them and passes its
// styler and persistence settings on to them. While the form loads, DockToolBar only lists a
// toolbar; Loaded then sorts the list by position, gives the toolbars rows and restores the saved
// layout. After that, docking, undocking and bounds changes go through FRows, which places the
// toolbars. FCurrentToolBarStyler is the assigned styler or else the internal one, so it is used
// without a null check. The layout is saved once, before the panel or its toolbars go away.
TAlign ControlAlignOf(TDockAlign Value)
{
    switch (Value) {
    case daLeft: return alLeft;
    case daRight: return alRight;
    case daBottom: return alBottom;
    case daTop: break;
    }
    return alTop;
}

} // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

TVodDockPanel::TVodDockPanel(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FRows(std::make_unique<TRowCollection>(this))
    , FMyImage(std::make_unique<TBitmap>())
    , FPersistence(std::make_unique<TPersistence>(this))
{
    // Toolbars can be placed on the panel as children, while presses on its empty area neither
    // capture the mouse nor raise clicks.
    SetControlStyle((ControlStyle() | csAcceptsControls) & ~(csCaptureMouse | csClickEvents | csOpaque));
    // Calls the base directly, because this class's own SetAlign takes a TDockAlign.
    TControl::SetAlign(alTop);
    // Owned by the panel, so it is freed with it. It serves whenever no other styler is assigned.
    FInternalToolBarStyler = new TCustomVodToolBarStyler(this);
    FInternalToolBarStyler->SetName(QStringLiteral("InternalStyler"));
    FInternalToolBarStyler->AddControl(this);
    FCurrentToolBarStyler = FInternalToolBarStyler;
    FPersistence->OnChange = [this](TObject*) { PersistenceChanged(); };
}

TVodDockPanel::~TVodDockPanel()
{
    // Must come first, while the toolbars and rows to be saved are still in place.
    SaveLayoutBeforeDestruction();
    // An assigned styler can outlive the panel and must not keep a pointer to it.
    if (FToolBarStyler)
        FToolBarStyler->RemoveControl(this);
    // The toolbars still docked here are freed with the panel's children after this body:
    // they must not call back into it.
    for (int index = 0; index < FToolBars.Count(); ++index) {
        TVodCustomToolBar* toolBar = GetVodToolBars(index);
        toolBar->FCurrentDock = nullptr;
        if (toolBar->FLastDock == this)
            toolBar->FLastDock = nullptr;
        toolBar->FRow = -1;
    }
    FToolBars.Clear();
    FHiddenToolBars.Clear();
}

void TVodDockPanel::SaveLayoutBeforeDestruction()
{
    if (FLayoutSaved || !FPersistence->Enabled() || IsDesigning())
        return;
    // Set before saving, so later calls, from the destructor or from further Notification calls,
    // do not save again even if this save fails.
    FLayoutSaved = true;
    Application->GuardedCall([this] { SaveToolBarsPosition(); });
}

void TVodDockPanel::Loaded()
{
    TCustomControl::Loaded();
    const bool horizontal = IsHorizontalAlign(FDockAlign);
    // Docking order becomes position order: by Top then Left (by Left then Top when
    // vertical); ties keep docking order.
    auto before = [horizontal](const TVodCustomToolBar* a, const TVodCustomToolBar* b) {
        const int majorA = horizontal ? a->Top() : a->Left();
        const int majorB = horizontal ? b->Top() : b->Left();
        const int minorA = horizontal ? a->Left() : a->Top();
        const int minorB = horizontal ? b->Left() : b->Top();
        return majorA < majorB || (majorA == majorB && minorA < minorB);
    };
    std::vector<TVodCustomToolBar*> order;
    for (int index = 0; index < FToolBars.Count(); ++index) {
        TVodCustomToolBar* toolBar = GetVodToolBars(index);
        // Inserts in front of the first toolbar that must come later. The comparison is strict, so
        // an equal position goes behind those already there.
        auto place = std::find_if(order.begin(), order.end(), [&](auto* e) { return before(toolBar, e); });
        order.insert(place, toolBar);
    }
    const double scale = ToolBarDPIScale;
    for (TVodCustomToolBar* toolBar : order) {
        // Read before the row takes the toolbar, so the SetBounds below works from the loaded
        // position whatever AddToolBar does to it.
        const int oldLeft = toolBar->Left();
        const int oldTop = toolBar->Top();
        FRows->Add()->AddToolBar(toolBar);
        toolBar->SetBounds(
            int(std::lrint(oldLeft / scale)), int(std::lrint(oldTop * scale)), toolBar->Width(), toolBar->Height());
    }
    // The saved layout is applied last, once each toolbar has a row, and so overrides the order
    // worked out above.
    if (FPersistence->Enabled() && !IsDesigning())
        LoadToolBarsPosition();
    // Set at the very end: until then RowsLocked is false, so LockHeight turns no toolbar away
    // during loading.
    FPropertiesLoaded = true;
}

// ---- Properties -----------------------------------------------------------------------------

void TVodDockPanel::SetAlign(TDockAlign Value)
{
    if (Value == FDockAlign)
        return;
    // Stored before the base alignment and the toolbars change, because AdjustToolBarBounds and
    // FindRowForToolBar read it to tell rows from columns.
    FDockAlign = Value;
    TControl::SetAlign(ControlAlignOf(Value));
    for (int index = 0; index < FToolBars.Count(); ++index)
        GetVodToolBars(index)->SetPosition(Value);
}

void TVodDockPanel::SetMinimumSize(int Value)
{
    // Zero and negative sizes are ignored without an error.
    if (Value == FMinimumSize || Value <= 0)
        return;
    FMinimumSize = Value;
    // In the designer the value is only stored and the panel keeps its size.
    if (!IsDesigning())
        FRows->UpdateDockPanelSize();
}

void TVodDockPanel::SetUseRunTimeHeight(bool Value)
{
    if (Value == FUseRunTimeHeight)
        return;
    FUseRunTimeHeight = Value;
    FRows->ArrangeRows();
}

void TVodDockPanel::SetPersistence(const TPersistence* Value)
{
    // Copies the settings; the panel keeps its own object and does not take over Value.
    FPersistence->Assign(Value);
}

void TVodDockPanel::SetPopupMenu(TComponent* Value)
{
    TControl::SetPopupMenu(Value);
    // The new menu has not had the panel's menu styler yet.
    ApplyPopupMenuStyler();
}

QString TVodDockPanel::Version() const
{
    return TVodCustomToolBar::VersionText();
}

int TVodDockPanel::GetVersionNr()
{
    return TVodCustomToolBar::GetVersionNr();
}

// ---- Styler ---------------------------------------------------------------------------------

void TVodDockPanel::SetToolBarStyler(TCustomVodToolBarStyler* Value)
{
    // A null Value does not return early, even when no styler is assigned, so it always brings
    // back the internal styler and refreshes the toolbars.
    if (Value && Value == FToolBarStyler)
        return;
    // Leaves the old styler before the new one is stored, so the panel is registered with one
    // assigned styler at a time.
    if (FToolBarStyler) {
        FToolBarStyler->RemoveControl(this);
        RemoveFreeNotification(FToolBarStyler);
    }
    FToolBarStyler = Value;
    FCurrentToolBarStyler = Value ? Value : FInternalToolBarStyler;
    if (Value)
        Value->AddControl(this);
    // While loading or being destroyed the toolbars are left alone, as they may be only partly
    // there.
    if (!IsDestroying() && !IsLoading()) {
        // Each docked toolbar takes up the panel's styler again through its ParentStyler.
        for (int index = 0; index < FToolBars.Count(); ++index) {
            TVodCustomToolBar* toolBar = GetVodToolBars(index);
            toolBar->SetParentStyler(toolBar->ParentStyler());
            toolBar->Invalidate();
        }
    }
    ApplyPopupMenuStyler();
    Invalidate();
}

// Copies the dock colour into the control's own Color and repaints. Only code 6 also hands the
// menu styler to the popup menu again.
void TVodDockPanel::StylerChanged(int code)
{
    SetColor(FCurrentToolBarStyler->DockColor()->Color());
    if (code == 6)
        ApplyPopupMenuStyler();
    Invalidate();
}

// The tones themselves are not used: Paint takes its colours from the current styler.
void TVodDockPanel::SetColorTones(const TColorTones&)
{
    Invalidate();
}

void TVodDockPanel::ApplyPopupMenuStyler()
{
    // A missing menu or one of another class fails the cast and is left as it is.
    if (auto* menu = dynamic_cast<TVodPopupMenu*>(PopupMenu()))
        menu->SetMenuStyler(FCurrentToolBarStyler->CurrentVodMenuStyler());
}

void TVodDockPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // The form goes: the layout is saved before the first of its components leaves.
    if (Operation == opRemove && IsDestroying())
        SaveLayoutBeforeDestruction();
    if (Operation != opRemove || !FToolBarStyler || AComponent != FToolBarStyler)
        return;
    // A styler freed while the panel lives is replaced by the internal one through the setter,
    // which also updates the toolbars. During destruction only the pointers are reset, so that no
    // call reaches objects that may be going away.
    if (!IsDestroying()) {
        SetToolBarStyler(nullptr);
    } else {
        FToolBarStyler = nullptr;
        FCurrentToolBarStyler = FInternalToolBarStyler;
    }
}

// ---- Rows and toolbars ----------------------------------------------------------------------

int TVodDockPanel::RowCount() const
{
    return FRows->Count();
}

TVodCustomToolBar* TVodDockPanel::GetVodToolBars(int Index) const
{
    // The cast is unchecked, so FToolBars must hold nothing but TVodCustomToolBar objects;
    // DockToolBar sees to that by its parameter type.
    return static_cast<TVodCustomToolBar*>(FToolBars.ItemsEx(Index));
}

TVodCustomToolBar* TVodDockPanel::HiddenToolBars(int Index) const
{
    return static_cast<TVodCustomToolBar*>(FHiddenToolBars.ItemsEx(Index));
}

bool TVodDockPanel::IsDocked(const TVodCustomToolBar* AToolBar) const
{
    return FToolBars.IndexOf(const_cast<TVodCustomToolBar*>(AToolBar)) >= 0;
}

void TVodDockPanel::ArrangeToolBars()
{
    FRows->ArrangeAllToolBars();
}

// The lock counts only at run time and only after Loaded has finished; before that, docking is
// free.
bool TVodDockPanel::RowsLocked() const
{
    return FLockHeight && !IsDesigning() && FPropertiesLoaded;
}

// Applies the same test as DockToolBar without changing anything, so a caller can ask first.
bool TVodDockPanel::AcceptsToolBar(const TVodCustomToolBar* AToolBar) const
{
    return !RowsLocked() || FindRowForToolBar(AToolBar) >= 0;
}

int TVodDockPanel::DockToolBar(TVodCustomToolBar* AToolBar)
{
    // At run time a height-locked panel only takes a toolbar one of its rows admits.
    const bool locked = RowsLocked();
    const int lockedRow = locked ? FindRowForToolBar(AToolBar) : -1;
    // Refused before the toolbar is touched, so it keeps its present dock and position.
    if (locked && lockedRow < 0)
        return -1;
    // Cleared while SetPosition runs, so the toolbar has no dock to call through FCurrentDock
    // until it has the panel's orientation.
    AToolBar->FCurrentDock = nullptr;
    AToolBar->SetPosition(FDockAlign);
    AToolBar->FCurrentDock = this;
    // Docking a toolbar that is already here must not list it twice.
    if (!IsDocked(AToolBar))
        FToolBars.Add(AToolBar);
    int result = 0;
    // During loading the toolbar gets no row and the result is 0; Loaded gives it one later.
    if (!IsLoading()) {
        TRowCollectionItem* row = locked ? FRows->GetItem(lockedRow) : FRows->Add();
        result = row->AddToolBar(AToolBar);
    }
    HandPersistenceTo(AToolBar);
    return result;
}

void TVodDockPanel::UndockToolBar(TVodCustomToolBar* AToolBar)
{
    // While loading there is no row to leave yet, so only the lists change.
    if (!IsLoading()) {
        // The row that holds it (its row index may be stale after rows were deleted).
        const int row = FRows->IsToolBarAlreadyAdded(AToolBar);
        if (row >= 0)
            FRows->GetItem(row)->RemoveToolBar(AToolBar, true);
    }
    FToolBars.Remove(AToolBar);
    FHiddenToolBars.Remove(AToolBar);
}

// Corrects the proposed bounds in place. The row collection settles the direction across the rows
// first, then the toolbar's row settles the direction along it. A hidden or loading toolbar, or
// one without a row, keeps the bounds as passed.
void TVodDockPanel::AdjustToolBarBounds(TVodCustomToolBar* AToolBar, int& ALeft, int& ATop, int& AWidth, int& AHeight)
{
    if (IsLoading() || AToolBar->IsLoading() || !AToolBar->Visible())
        return;
    // The toolbar's row index alone is not enough: it may be out of range or name a row that no
    // longer holds it, so membership is checked too.
    auto rowOf = [&]() -> TRowCollectionItem* {
        const int index = AToolBar->RowIndex();
        if (index < 0 || index >= FRows->Count())
            return nullptr;
        TRowCollectionItem* row = FRows->GetItem(index);
        return row->IndexOfToolBar(AToolBar) >= 0 ? row : nullptr;
    };
    if (!rowOf())
        return;
    if (IsHorizontalAlign(FDockAlign)) {
        FRows->SetToolBarTopAndHeight(AToolBar, ATop, AHeight);
        // Looked up again because the call above may have moved the toolbar to another row or
        // removed its old one.
        if (TRowCollectionItem* row = rowOf())
            row->SetToolBarLeftAndWidth(AToolBar, ALeft, AWidth);
    } else {
        FRows->SetToolBarLeftAndWidth(AToolBar, ALeft, AWidth);
        if (TRowCollectionItem* row = rowOf())
            row->SetToolBarTopAndHeight(AToolBar, ATop, AHeight);
    }
}

void TVodDockPanel::ToolBarVisibilityChanged(TVodCustomToolBar* AToolBar)
{
    // A hidden toolbar stays in FToolBars and so remains docked; the second list only marks it,
    // once.
    if (!AToolBar->Visible()) {
        if (FHiddenToolBars.IndexOf(AToolBar) < 0)
            FHiddenToolBars.Add(AToolBar);
    } else {
        FHiddenToolBars.Remove(AToolBar);
    }
    FRows->ToolBarVisibilityChanged(AToolBar);
}

void TVodDockPanel::PutToolBarInNewRow(TVodCustomToolBar* AToolBar)
{
    FRows->PutToolBarInNewRow(AToolBar);
}

void TVodDockPanel::ArrangeRowsIfNeeded()
{
    for (int index = 0; index < FRows->Count(); ++index) {
        TRowCollectionItem* row = FRows->GetItem(index);
        if (row->NeedsArrangement())
            row->ArrangeToolBars();
    }
}

// Returns the first row that admits the toolbar, or -1. Left and top panels search from the last
// row, the others from the first: with three rows a top panel tries 2, 1, 0 and a bottom panel 0,
// 1, 2.
int TVodDockPanel::FindRowForToolBar(const TVodCustomToolBar* AToolBar) const
{
    const int count = FRows->Count();
    const bool fromLast = FDockAlign == daLeft || FDockAlign == daTop;
    for (int step = 0; step < count; ++step) {
        const int index = fromLast ? count - 1 - step : step;
        if (FRows->GetItem(index)->IsAllowed(AToolBar))
            return index;
    }
    return -1;
}

void TVodDockPanel::PersistenceChanged()
{
    // Hidden docked toolbars too, so they save where the panel does.
    for (int index = 0; index < FToolBars.Count(); ++index)
        HandPersistenceTo(GetVodToolBars(index));
}

// The panel's settings replace the toolbar's own, both on docking and whenever the panel's change.
void TVodDockPanel::HandPersistenceTo(TVodCustomToolBar* AToolBar) const
{
    TPersistence* theirs = AToolBar->Persistence();
    theirs->SetEnabled(FPersistence->Enabled());
    theirs->SetKey(FPersistence->Key());
    theirs->SetLocation(FPersistence->Location());
}

// ---- IVodDockRowHost ------------------------------------------------------------------------

TRect TVodDockPanel::RowsPanelBounds() const
{
    return {Left(), Top(), Left() + Width(), Top() + Height()};
}

void TVodDockPanel::SetRowsPanelBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    SetBounds(ALeft, ATop, AWidth, AHeight);
}

// ---- Overrides ------------------------------------------------------------------------------

void TVodDockPanel::SetParent(TWinControl* AParent)
{
    // Dock panels and toolbars cannot hold a dock panel. The throw comes before the base call, so
    // the old parent stays. A null parent fails both casts and passes.
    if (dynamic_cast<TVodDockPanel*>(AParent) || dynamic_cast<TVodCustomToolBar*>(AParent))
        throw Exception(QStringLiteral("Invalid Parent"));
    TCustomControl::SetParent(AParent);
}

void TVodDockPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The first panel on a form fixes the library's DPI scale (forms here are always scaled).
    if (!ToolBarDPIInitialized && GetParentForm(this)) {
        // Skipped while the panel has no parent form, so a later SetBounds call does it.
        ToolBarDPIAware = true;
        InitDPIScale(Screen->PixelsPerInch());
    }
}

bool TVodDockPanel::TranslateEvent(QEvent* event)
{
    const bool result = TCustomControl::TranslateEvent(event);
    // Only the first showing arranges the rows; later ones find FShown set.
    if (event->type() == QEvent::Show && !FShown) {
        FShown = true;
        ArrangeRowsOnce();
    }
    return result;
}

void TVodDockPanel::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    ArrangeRowsOnce();
}

void TVodDockPanel::ArrangeRowsOnce()
{
    // The panel's own resize by the rows does not start another arrangement.
    if (FArranging)
        return;
    FArranging = true;
    try {
        FRows->ArrangeRows();
    } catch (...) {
        // Without this reset a single failure would leave the flag set and block every later
        // arrangement through this method.
        FArranging = false;
        throw;
    }
    FArranging = false;
}

void TVodDockPanel::Paint()
{
    // Everything is drawn into a bitmap of the panel's size and copied to the screen in one step,
    // which avoids flicker.
    FMyImage->SetSize(Width(), Height());
    TCanvas* canvas = FMyImage->Canvas();
    const TGradientBackground* dock = FCurrentToolBarStyler->DockColor();
    const TRect R = ClientRect();
    if (dock->ColorTo() == clNone) {
        canvas->Pen()->SetColor(dock->Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(dock->Color());
        canvas->Rectangle(R);
    } else {
        DrawGradient(
            canvas, dock->Color(), dock->ColorTo(), dock->Steps(), R, dock->Direction() == VodToolBar::gdHorizontal);
    }
    TBitmap* picture = FCurrentToolBarStyler->BackGround();
    // The size checks matter for tiling: a step of zero would never end the loops.
    if (!picture->Empty() && picture->Width() > 0 && picture->Height() > 0) {
        switch (FCurrentToolBarStyler->BackGroundDisplay()) {
        case bdTile:
            // Only a tile's start is checked: with a width of 100 and a picture 40 wide, tiles
            // start at 1, 41 and 81, and the bitmap cuts off the last.
            for (int y = 1; y < Height() - 2; y += picture->Height())
                for (int x = 1; x < Width() - 2; x += picture->Width())
                    canvas->Draw(x, y, picture);
            break;
        case bdCenter:
            // A picture larger than the panel gets a negative offset, so its middle part shows.
            canvas->Draw((Width() - picture->Width()) / 2, (Height() - picture->Height()) / 2, picture);
            break;
        case bdStretch: canvas->StretchDraw({R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2}, picture); break;
        }
    }
    Canvas()->Draw(0, 0, FMyImage.get());
}

void RegisterVodDockPanelClasses()
{
    using P = TVodDockPanel;
    auto r = RegisterClass<P, TCustomControl>();
    r.Component();
    // The entries write through the panel's setters, not its fields, so a value set by name has
    // the same side effects as one set in code. The StyleElements default of 7 is 1 + 2 + 4, all
    // three elements on.
    r.Enum("Align", "TDockAlign", {"daLeft", "daTop", "daRight", "daBottom"}, &P::Align, &P::SetAlign)
        .Default(int(daTop))
        .Property("MinimumSize", &P::MinimumSize, &P::SetMinimumSize)
        .Property("LockHeight", &P::LockHeight, &P::SetLockHeight)
        .Default(false)
        .Object(
            "Persistence", TPersistence::StaticRegistryName(), [](const P* p) { return p->Persistence(); },
            [](P* p, TPersistence* v) { p->SetPersistence(v); })
        .Object(
            "PopupMenu", "TPopupMenu", [](const P* p) { return p->PopupMenu(); },
            [](P* p, TComponent* v) { p->SetPopupMenu(v); })
        .Property(
            "ShowHint", [](const P* p) { return p->ShowHint(); },
            [](P* p, bool v) {
                // A stored value equal to the inherited one keeps ParentShowHint.
                if (v != p->ShowHint())
                    p->SetShowHint(v);
            })
        .Property(
            "ParentShowHint", [](const P* p) { return p->ParentShowHint(); },
            [](P* p, bool v) { p->SetParentShowHint(v); })
        .Default(true)
        .Set("StyleElements", "TStyleElements", {"seFont", "seClient", "seBorder"}, &P::StyleElements,
            &P::SetStyleElements)
        .Default(quint64(7))
        .Object(
            "ToolBarStyler", "TCustomVodToolBarStyler", [](const P* p) { return p->ToolBarStyler(); },
            [](P* p, TCustomVodToolBarStyler* v) { p->SetToolBarStyler(v); })
        .Property("UseRunTimeHeight", &P::UseRunTimeHeight, &P::SetUseRunTimeHeight)
        .Default(false)
        .Property("Version", &P::Version, &P::SetVersion)
        .Property(
            "Visible", [](const P* p) { return p->Visible(); }, [](P* p, bool v) { p->SetVisible(v); })
        .Default(true);
}
