// The dock panel.
#include "ui/toolbar/VodDockPanel.h"

#include "platform/gdi/Graphics.h"

TVodDockPanel::TVodDockPanel(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FRows(std::make_unique<TRowCollection>(this))
    , FMyImage(std::make_unique<TBitmap>())
    , FPersistence(std::make_unique<TPersistence>(this))
{
    FInternalToolBarStyler = new TCustomVodToolBarStyler(this);
    FInternalToolBarStyler->SetName(QStringLiteral("InternalStyler"));
    FCurrentToolBarStyler = FInternalToolBarStyler;
}

TVodDockPanel::~TVodDockPanel() = default;

void TVodDockPanel::Loaded()
{
    TCustomControl::Loaded();
    FPropertiesLoaded = true;
}

void TVodDockPanel::SetAlign(TDockAlign Value)
{
    FDockAlign = Value;
}

void TVodDockPanel::SetMinimumSize(int Value)
{
    if (Value > 0)
        FMinimumSize = Value;
}

void TVodDockPanel::SetUseRunTimeHeight(bool Value)
{
    FUseRunTimeHeight = Value;
}

void TVodDockPanel::SetPersistence(const TPersistence* Value)
{
    FPersistence->Assign(Value);
}

QString TVodDockPanel::Version() const
{
    return QStringLiteral("6.7.1.4");
}

int TVodDockPanel::GetVersionNr()
{
    return TVodCustomToolBar::GetVersionNr();
}

void TVodDockPanel::SetToolBarStyler(TCustomVodToolBarStyler* Value)
{
    FToolBarStyler = Value;
    FCurrentToolBarStyler = Value ? Value : FInternalToolBarStyler;
}

void TVodDockPanel::StylerChanged(int) { }

void TVodDockPanel::SetColorTones(const TColorTones&)
{
    Invalidate();
}

int TVodDockPanel::RowCount() const
{
    return FRows->Count();
}

TVodCustomToolBar* TVodDockPanel::GetVodToolBars(int Index) const
{
    return static_cast<TVodCustomToolBar*>(FToolBars.ItemsEx(Index));
}

TVodCustomToolBar* TVodDockPanel::HiddenToolBars(int Index) const
{
    return static_cast<TVodCustomToolBar*>(FHiddenToolBars.ItemsEx(Index));
}

void TVodDockPanel::ArrangeToolBars() { }

int TVodDockPanel::DockToolBar(TVodCustomToolBar*)
{
    return -1;
}

void TVodDockPanel::UndockToolBar(TVodCustomToolBar*) { }

void TVodDockPanel::AdjustToolBarBounds(TVodCustomToolBar*, int&, int&, int&, int&) { }

void TVodDockPanel::ToolBarVisibilityChanged(TVodCustomToolBar*) { }

void TVodDockPanel::PutToolBarInNewRow(TVodCustomToolBar*) { }

void TVodDockPanel::ArrangeRowsIfNeeded() { }

int TVodDockPanel::FindRowForToolBar(const TVodCustomToolBar*) const
{
    return -1;
}

void TVodDockPanel::SaveToolBarsPosition() { }

void TVodDockPanel::LoadToolBarsPosition() { }

TRect TVodDockPanel::RowsPanelBounds() const
{
    return {Left(), Top(), Left() + Width(), Top() + Height()};
}

void TVodDockPanel::SetRowsPanelBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TVodDockPanel::SetParent(TWinControl* AParent)
{
    TCustomControl::SetParent(AParent);
}

void TVodDockPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TVodDockPanel::Paint() { }

void TVodDockPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
}

bool TVodDockPanel::TranslateEvent(QEvent* event)
{
    return TCustomControl::TranslateEvent(event);
}

void TVodDockPanel::PersistenceChanged() { }

void TVodDockPanel::ApplyPopupMenuStyler() { }

void TVodDockPanel::HandPersistenceTo(TVodCustomToolBar*) const { }

void RegisterVodDockPanelClasses() { }
