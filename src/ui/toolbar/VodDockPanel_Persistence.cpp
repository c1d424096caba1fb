// The dock panel's layout in the store: which toolbar lies in which row, where, and whether
// it shows.
#include "platform/gui/Forms.h"
#include "platform/rtl/IniFiles.h"
#include "ui/toolbar/VodDockPanel.h"

#include <QHash>

namespace {

// More stored toolbars or rows than this is damage: the stored layout is ignored.
constexpr int MaxStoredCount = 1000;
// A stored thickness above this is damage and keeps the toolbar's own.
constexpr int MaxStoredThickness = 1000;

// Every dock panel inside control, not descending into skip.
void CollectDockPanels(TWinControl* control, const TVodDockPanel* skip, std::vector<TVodDockPanel*>& panels)
{
    // The search recurses into dock panels as well, so a panel nested in another is found. Leaving
    // out skip drops its whole subtree, and siblings are still searched.
    for (int index = 0; index < control->ControlCount(); ++index) {
        auto* child = dynamic_cast<TWinControl*>(control->Controls(index));
        if (!child || child == skip)
            continue;
        if (auto* panel = dynamic_cast<TVodDockPanel*>(child))
            panels.push_back(panel);
        CollectDockPanels(child, skip, panels);
    }
}

// Names match without case, as the lower-case keys in LoadToolBarsPosition do. The first match in
// panel order wins, and nullptr means no panel holds the name.
TVodCustomToolBar* FindDockedToolBar(const std::vector<TVodDockPanel*>& panels, const QString& name)
{
    for (TVodDockPanel* panel : panels)
        for (int index = 0; index < panel->VodToolBarCount(); ++index) {
            TVodCustomToolBar* toolBar = panel->GetVodToolBars(index);
            if (toolBar->Name().compare(name, Qt::CaseInsensitive) == 0)
                return toolBar;
        }
    return nullptr;
}

} // namespace

// Returns a separate list, so callers may move toolbars between rows while they walk it. A row
// entry that is not a TVodCustomToolBar is left out.
std::vector<TVodCustomToolBar*> TVodDockPanel::ToolBarsInRows() const
{
    std::vector<TVodCustomToolBar*> toolBars;
    for (int row = 0; row < FRows->Count(); ++row)
        for (IVodDockRowToolBar* toolBar : FRows->GetItem(row)->ToolBars())
            if (auto* bar = dynamic_cast<TVodCustomToolBar*>(toolBar))
                toolBars.push_back(bar);
    return toolBars;
}

// Writes numbered names (Name1, Name2 and so on) that list the toolbars, and for each toolbar its
// values under keys that start with its own name. Nothing is written at design time or when no
// storage opens.
void TVodDockPanel::SaveToolBarsPosition()
{
    if (IsDesigning())
        return;
    std::unique_ptr<TCustomIniFile> storage = FPersistence->OpenStorage();
    if (!storage)
        return;
    const QString section = FPersistence->Section();
    std::vector<TVodCustomToolBar*> toolBars = ToolBarsInRows();
    // Hidden toolbars come from their own list and follow those in rows: with three in rows and
    // one hidden, ToolBarCount is 4 and the hidden one is Name4.
    for (int index = 0; index < FHiddenToolBars.Count(); ++index)
        toolBars.push_back(HiddenToolBars(index));
    storage->WriteInteger(section, QStringLiteral("ToolBarCount"), int(toolBars.size()));
    storage->WriteInteger(section, QStringLiteral("RowCount"), FRows->Count());
    int n = 1;
    for (TVodCustomToolBar* toolBar : toolBars) {
        const QString name = toolBar->Name();
        storage->WriteString(section, QStringLiteral("Name%1").arg(n), name);
        storage->WriteInteger(section, name + QStringLiteral(".Row"), toolBar->RowIndex());
        storage->WriteInteger(section, name + QStringLiteral(".Left"), toolBar->Left());
        storage->WriteInteger(section, name + QStringLiteral(".Top"), toolBar->Top());
        storage->WriteInteger(section, name + QStringLiteral(".Width"), toolBar->Width());
        storage->WriteInteger(section, name + QStringLiteral(".Height"), toolBar->Height());
        storage->WriteInteger(section, name + QStringLiteral(".Visible"), toolBar->Visible() ? 1 : 0);
        ++n;
    }
    TPersistence::CloseStorage(std::move(storage));
}

// Rebuilds the rows from the store: the stored number of empty rows is created, each named toolbar
// is put into its row with its bounds, empty rows are dropped, leftover toolbars get new rows, and
// one arrangement settles it all. Values the store lacks fall back to the toolbar's current ones.
void TVodDockPanel::LoadToolBarsPosition()
{
    if (IsDesigning())
        return;
    std::unique_ptr<TCustomIniFile> storage = FPersistence->OpenStorage();
    if (!storage)
        return;
    const QString section = FPersistence->Section();
    auto readInteger
        = [&](const QString& ident, int value) { return TPersistence::ReadInteger(*storage, section, ident, value); };

    // This runs before inRows is taken, so that list shows the rows as LoadPosition leaves them.
    for (TVodCustomToolBar* toolBar : ToolBarsInRows())
        if (!toolBar->PositionLoaded())
            toolBar->LoadPosition();

    // The toolbars now in the rows, by name (without case), in row order.
    const std::vector<TVodCustomToolBar*> inRows = ToolBarsInRows();
    QHash<QString, TVodCustomToolBar*> byName;
    for (TVodCustomToolBar* toolBar : inRows)
        if (!toolBar->Name().isEmpty())
            byName.insert(toolBar->Name().toLower(), toolBar);

    const int count = readInteger(QStringLiteral("ToolBarCount"), 0);
    // Both counts are checked before the rows are cleared, so a missing or damaged layout leaves
    // the current one standing.
    if (count <= 0 || count > MaxStoredCount)
        return;
    const int rowCount = readInteger(QStringLiteral("RowCount"), FRows->Count());
    if (rowCount < 0 || rowCount > MaxStoredCount)
        return;
    FRows->Clear();
    // With the index reset to -1, a toolbar that has no stored Row reads -1 below and ends up in
    // unplaced instead of in a row by its old number.
    for (int index = 0; index < FToolBars.Count(); ++index)
        GetVodToolBars(index)->FRow = -1;
    for (int row = 0; row < rowCount; ++row)
        FRows->Add();

    std::vector<TVodDockPanel*> otherPanels;
    if (TWinControl* form = GetParentForm(this))
        CollectDockPanels(form, this, otherPanels);

    // Toolbars whose stored row does not exist get a new row, as unnamed ones do.
    std::vector<TVodCustomToolBar*> unplaced;
    for (int n = 1; n <= count; ++n) {
        const QString name = TPersistence::ReadString(*storage, section, QStringLiteral("Name%1").arg(n), QString());
        if (name.isEmpty())
            continue;
        // Taking the entry out means that after the loop byName holds just the toolbars the store
        // did not name.
        TVodCustomToolBar* toolBar = byName.take(name.toLower());
        if (!toolBar) {
            toolBar = FindDockedToolBar(otherPanels, name);
            if (!toolBar)
                continue;
            // It docks here; only its stored row holds it below.
            toolBar->SetParent(this);
            // Docking can be refused, for instance under LockHeight, and the toolbar is then left
            // out of this layout.
            if (toolBar->FCurrentDock != this)
                continue;
            // Docking may already have put it into a row. Unless it is removed, the check further
            // down would find it there and skip the stored row.
            const int row = FRows->IsToolBarAlreadyAdded(toolBar);
            if (row >= 0)
                FRows->GetItem(row)->RemoveToolBar(toolBar, true);
            toolBar->FRow = -1;
        }
        const int row = readInteger(name + QStringLiteral(".Row"), toolBar->RowIndex());
        const int left = readInteger(name + QStringLiteral(".Left"), toolBar->Left());
        const int top = readInteger(name + QStringLiteral(".Top"), toolBar->Top());
        int width = readInteger(name + QStringLiteral(".Width"), toolBar->Width());
        int height = readInteger(name + QStringLiteral(".Height"), toolBar->Height());
        const bool visible = readInteger(name + QStringLiteral(".Visible"), toolBar->Visible() ? 1 : 0) != 0;
        // These are references, so a correction changes width or height itself. For a vertical
        // toolbar with a stored Width of 5000, thickness is width, exceeds 1000 and goes back to
        // the toolbar's present Width. Length has a lower bound only.
        int& thickness = toolBar->IsHorizontal() ? height : width;
        int& length = toolBar->IsHorizontal() ? width : height;
        if (thickness < 1 || thickness > MaxStoredThickness)
            thickness = toolBar->IsHorizontal() ? toolBar->Height() : toolBar->Width();
        if (length < 1)
            length = toolBar->IsHorizontal() ? toolBar->Width() : toolBar->Height();
        // A negative result means the toolbar is in no row yet. With three rows, a stored row of 2
        // is used, while 3 or -1 sends the toolbar to unplaced.
        if (row >= 0 && row < FRows->Count() && FRows->IsToolBarAlreadyAdded(toolBar) < 0) {
            FRows->GetItem(row)->AppendToolBarUnarranged(toolBar);
            toolBar->FRow = row;
        } else if (FRows->IsToolBarAlreadyAdded(toolBar) < 0) {
            unplaced.push_back(toolBar);
        }
        // The flag is raised just for the four bounds setters, and its earlier value is put back
        // before visibility changes.
        const bool allowBoundChange = toolBar->FAllowBoundChange;
        toolBar->FAllowBoundChange = true;
        if (width != toolBar->Width())
            toolBar->SetWidth(width);
        if (left != toolBar->Left())
            toolBar->SetLeft(left);
        if (top != toolBar->Top())
            toolBar->SetTop(top);
        if (height != toolBar->Height())
            toolBar->SetHeight(height);
        toolBar->FAllowBoundChange = allowBoundChange;
        if (visible != toolBar->Visible())
            toolBar->SetVisible(visible);
    }

    // Going from the last row down keeps the indexes still to be visited valid when a row is
    // deleted. The inner check covers a count that has shrunk further.
    for (int row = FRows->Count() - 1; row >= 0; --row)
        if (row < FRows->Count())
            FRows->DeleteRowIfEmpty(FRows->GetItem(row));
    // Docked toolbars the store does not name, in their old row order, then those whose
    // stored row does not exist.
    std::vector<TVodCustomToolBar*> newRows;
    // A toolbar taken from byName above yields nullptr here and is skipped. Unnamed toolbars were
    // never in the map, so they are accepted directly.
    for (TVodCustomToolBar* toolBar : inRows)
        if (toolBar->Name().isEmpty() || byName.value(toolBar->Name().toLower()) == toolBar)
            newRows.push_back(toolBar);
    newRows.insert(newRows.end(), unplaced.begin(), unplaced.end());
    // Each of these gets a row of its own. The tests run now because the loop above may have
    // hidden, moved or placed toolbars since inRows was taken.
    for (TVodCustomToolBar* toolBar : newRows)
        if (toolBar->Visible() && IsDocked(toolBar) && FRows->IsToolBarAlreadyAdded(toolBar) < 0)
            FRows->Add()->AddToolBar(toolBar);

    // Toolbars with a stored row were appended unarranged, so this pass fits them together once
    // all rows are filled.
    FRows->ArrangeRows();
    for (int index = 0; index < FToolBars.Count(); ++index) {
        TVodCustomToolBar* toolBar = GetVodToolBars(index);
        if (!toolBar->Visible())
            continue;
        // The controls are laid out after the rows, since arranging can still change a toolbar's
        // bounds and with them the room for its items.
        toolBar->PositionToolBarControls(false);
        toolBar->HideLeastUsedControls();
    }
}
