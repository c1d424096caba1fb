// The customizer's layout file: the default section written from the toolbar, the customized
// section applied to it, the reset to the default section and the dialog's write of the
// customized section.
#include "ui/ribbon/VodToolBarCustomizer.h"

#include "platform/gui/ImgList.h"
#include "platform/rtl/IniFiles.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// The class strings go into the file as ClassName values and are compared without case when read.
// This one and the glow button one also serve as prefixes for generated control names.
const QString kButtonClass = QStringLiteral("ADVTOOLBARBUTTON");
const QString kSeparatorClass = QStringLiteral("ADVTOOLBARSEPARATOR");
const QString kGlowButtonClass = QStringLiteral("ADVCUSTOMGLOWBUTTON");
// Not empty on purpose: LoadLayout skips an entry with an empty class, whereas "-1" lets a control
// that still exists keep its place. CreateLayoutControl knows no such class, so the entry never
// creates anything.
const QString kOtherClass = QStringLiteral("-1");
const QString kSeparatorPrefix = QStringLiteral("VodToolBarSeparator");

// Builds the key of entry i: ItemKey(2) gives "Name2", which holds the control's name, and
// ItemKey(2, ".Hint") gives "Name2.Hint".
QString ItemKey(int i, const char* suffix = "")
{
    return QStringLiteral("Name%1%2").arg(i).arg(QLatin1String(suffix));
}

QString DefaultSection(const TVodToolBarCustomizer* c)
{
    return c->Name() + QStringLiteral("Org");
}

// The number of entries to read: the count, but never past the section's last "Name<i>"
// key, so an absurd count costs nothing.
int EntryCount(const TCustomIniFile& ini, const QString& section, int count)
{
    if (count <= 0)
        return count;
    // With a count of 1000000 and the keys Name0, Name1 and Name4 the result is 5. The gaps at 2
    // and 3 are still visited, but their class reads as empty and the callers skip them.
    TStringList keys;
    ini.ReadSection(section, keys);
    int last = -1;
    for (int k = 0; k < keys.Count(); ++k) {
        const QString key = keys.Strings(k);
        if (!key.startsWith(QLatin1String("Name"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // The whole rest of the key must be a number, so "Name3" counts while "Name3.Hint" fails
        // the conversion and is passed over.
        const int i = key.mid(4).toInt(&ok);
        if (ok && i >= 0 && i < count)
            last = std::max(last, i);
    }
    return last + 1;
}

// The glyph position index 0..3 as a glow button layout; other values leave it.
void ApplyGlyphPosition(TControl* control, int position, bool glowButtons)
{
    // The value comes straight from the file, so it is checked before being cast to an enum.
    if (position < 0 || position > 3)
        return;
    if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control))
        button->SetGlyphPosition(VodToolBar::TGlyphPosition(position));
    else if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control); glow && glowButtons)
        glow->SetLayout(TButtonLayout(blGlyphLeft + position));
}

} // namespace

// ---- Parking --------------------------------------------------------------------------------

void TVodToolBarCustomizer::ParkControl(TControl* control)
{
    // A control is listed once at most, so the single erase in TakeBackParked removes it from the
    // list completely.
    if (std::find(FDeleteItems.begin(), FDeleteItems.end(), control) == FDeleteItems.end()) {
        FDeleteItems.push_back(control);
        // Told when its owner frees it meanwhile.
        FreeNotification(control);
    }
    // Without a parent the widget is hidden and stays so (it keeps its Visible).
    control->SetParent(nullptr);
}

// Puts the first listed control in order at each position, then takes off the rest: parked
// (LoadLayout) or freed (RestoreDefaultLayout).
static void OrderControls(TVodToolBar* bar, const std::vector<TControl*>& ordered, bool glyphPositionApplies,
    int glyphPosition, bool glowLayouts, const std::function<void(TControl*)>& takeOff)
{
    // Positions are settled from the left: the controls in ordered are distinct, so once k is
    // passed no later move takes a control from before it. With A B C on the toolbar and C, A in
    // ordered, C goes to 0, A ends at 1 and B is left over at 2.
    for (int k = 0; k < int(ordered.size()) && k < bar->ToolBarControlCount(); ++k) {
        TControl* control = ordered[size_t(k)];
        if (glyphPositionApplies)
            ApplyGlyphPosition(control, glyphPosition, glowLayouts);
        const int from = bar->IndexOfToolBarControl(control);
        // A negative index means that the control is not on the toolbar; it is then left alone.
        if (from >= 0 && from != k)
            bar->MoveToolBarControl(from, k);
    }
    // A control without a name cannot appear in a layout: it stays, after the others.
    std::vector<TControl*> rest;
    // The leftovers start right after the ordered controls. They are collected first and taken off
    // afterwards, because each removal shifts the indices this loop runs over.
    for (int k = int(ordered.size()); k < bar->ToolBarControlCount(); ++k)
        if (!bar->ToolBarControls(k)->Name().isEmpty())
            rest.push_back(bar->ToolBarControls(k));
    for (TControl* control : rest)
        takeOff(control);
}

// Runs work on the layout file held in memory, written back afterwards when save; nothing
// without a toolbar, persistence or file name. Nothing raises: a failure (a file that cannot
// be written) goes to the exception guard.
void TVodToolBarCustomizer::WithLayoutFile(bool save, const std::function<void(TMemIniFile&)>& work)
{
    if (!CanPersist())
        return;
    try {
        // The file object lives inside the try block, so a failure while opening it or in work
        // ends in the handler below. Toolbar changes made by work before the failure are not
        // rolled back.
        TMemIniFile ini(FFileName);
        ini.SetAutoSave(save);
        work(ini);
    } catch (...) {
        HandleUnraisableException(std::current_exception());
    }
}

// ---- SaveDefaultLayout ----------------------------------------------------------------------

void TVodToolBarCustomizer::SaveDefaultLayout()
{
    // The section is not erased first. Keys left from a longer earlier layout do no harm, since
    // ToolBarItemCount is rewritten and EntryCount ignores indices at or above it.
    WithLayoutFile(true, [&](TMemIniFile& ini) {
        TVodToolBar* bar = FVodToolBar;
        const QString section = DefaultSection(this);
        // One position stands for the whole toolbar: that of its first button, or 0 when it has no
        // button.
        int glyphPosition = 0;
        for (int i = 0; i < bar->ToolBarControlCount(); ++i)
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(bar->ToolBarControls(i))) {
                glyphPosition = int(button->GlyphPosition());
                break;
            }
        ini.WriteString(section, QStringLiteral("DEZCaption"), bar->Caption());
        ini.WriteInteger(section, QStringLiteral("GlyphPosition"), glyphPosition);
        // Compares the list pointers. With no images on the toolbar and no LargeImages both are
        // null and true is stored; ApplyImages tests FLargeImages as well, so it still falls back
        // to SmallImages.
        ini.WriteBool(section, QStringLiteral("LargeIcon"), bar->Images() == FLargeImages);
        ini.WriteInteger(section, QStringLiteral("ToolBarItemCount"), bar->ToolBarControlCount());
        for (int i = 0; i < bar->ToolBarControlCount(); ++i) {
            TControl* control = bar->ToolBarControls(i);
            ini.WriteString(section, ItemKey(i), control->Name());
            // Image index, visibility and caption flag are passed in because buttons and glow
            // buttons are reached through different casts, while caption and hint are read from
            // the control itself.
            auto writeProperties = [&](int imageIndex, bool visible, bool showCaption) {
                ini.WriteInteger(section, ItemKey(i, ".ImageIndex"), imageIndex);
                ini.WriteBool(section, ItemKey(i, ".Visible"), visible);
                ini.WriteBool(section, ItemKey(i, ".ShowCaption"), showCaption);
                ini.WriteString(section, ItemKey(i, ".Caption"), control->Caption());
                ini.WriteString(section, ItemKey(i, ".Hint"), control->Hint());
            };
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control)) {
                ini.WriteString(section, ItemKey(i, ".ClassName"), kButtonClass);
                writeProperties(button->ImageIndex(), button->Visible(), button->ShowCaption());
            } else if (dynamic_cast<TVodToolBarSeparator*>(control)) {
                ini.WriteString(section, ItemKey(i, ".ClassName"), kSeparatorClass);
            } else if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control)) {
                ini.WriteString(section, ItemKey(i, ".ClassName"), kGlowButtonClass);
                writeProperties(glow->ImageIndex(), glow->Visible(), glow->ShowCaption());
            } else {
                // Only name and position of such a control are recorded, so a reset can order it
                // but has no values to give back.
                ini.WriteString(section, ItemKey(i, ".ClassName"), kOtherClass);
            }
        }
    });
}

// ---- LoadLayout -----------------------------------------------------------------------------

void TVodToolBarCustomizer::LoadLayout()
{
    // Opened without saving: applying a layout leaves the file as it was.
    WithLayoutFile(false, [&](TMemIniFile& ini) {
        TVodToolBar* bar = FVodToolBar;
        const QString section = Name();
        const TDialogSettings* settings = FDialogSettings;
        if (settings->EditCaption())
            bar->SetCaption(ini.ReadString(section, QStringLiteral("DEZCaption"), bar->Caption()));
        int glyphPosition = 0;
        if (settings->EditGlyphPosition())
            glyphPosition = ini.ReadInteger(section, QStringLiteral("GlyphPosition"), 0);
        bool largeIcon = false;
        if (settings->LargeIcon() && FLargeImages)
            largeIcon = ini.ReadInteger(section, QStringLiteral("LargeIcon"), 0) != 0;
        // The default of -1 tells a missing count from a stored 0. Without a count the controls
        // stay as they are; a stored 0 means that the user emptied the toolbar.
        const int count = ini.ReadInteger(section, QStringLiteral("ToolBarItemCount"), -1);

        if (count > 0) {
            std::vector<TControl*> ordered;
            const int entries = EntryCount(ini, section, count);
            for (int i = 0; i < entries; ++i) {
                const QString name = ini.ReadString(section, ItemKey(i), QString());
                const QString className = ini.ReadString(section, ItemKey(i, ".ClassName"), QString());
                // An empty class marks a gap in the numbering or an incomplete entry.
                if (className.isEmpty())
                    continue;
                TControl* control = FindToolBarControl(name);
                // The parked controls are searched before anything is created. Parking removes
                // only the parent, so a parked control that the toolbar owns would still block its
                // name in CreateLayoutControl.
                if (!control)
                    control = TakeBackParked(name);
                if (!control)
                    control = CreateLayoutControl(ini, section, i, name, className);
                // A control named twice keeps its first place.
                if (!control || std::find(ordered.begin(), ordered.end(), control) != ordered.end())
                    continue;
                // Runs after creation, so the values in the file win over whatever a linked action
                // put on a new button. A repeated entry never gets here and cannot overwrite the
                // values of the first.
                ApplyItemProperties(ini, section, i, control);
                ordered.push_back(control);
            }
            OrderControls(bar, ordered, settings->EditGlyphPosition(), glyphPosition, true,
                [this](TControl* control) { ParkControl(control); });
        } else if (count == 0) {
            // Nothing is ordered, so every named control is parked and can still come back through
            // a reset or a later layout.
            OrderControls(bar, {}, false, 0, false, [this](TControl* control) { ParkControl(control); });
        }
        // Reached for every count, so SmallImages are put on the toolbar even when the file has no
        // customized section.
        ApplyImages(largeIcon);
    });
}

TControl* TVodToolBarCustomizer::TakeBackParked(const QString& name)
{
    // Unnamed controls cannot be told apart by a layout, so an empty name must not match one.
    if (name.isEmpty())
        return nullptr;
    auto it = std::find_if(FDeleteItems.begin(), FDeleteItems.end(),
        [&](TControl* c) { return c->Name().compare(name, Qt::CaseInsensitive) == 0; });
    if (it == FDeleteItems.end())
        return nullptr;
    // The pointer is copied out first because the erase invalidates the iterator. The control
    // leaves the list before it joins the toolbar, so it is not in both places, and OrderControls
    // can then find it by index.
    TControl* control = *it;
    FDeleteItems.erase(it);
    FVodToolBar->AddToolBarControl(control);
    return control;
}

TControl* TVodToolBarCustomizer::CreateLayoutControl(
    const TCustomIniFile& ini, const QString& section, int i, const QString& name, const QString& className)
{
    TVodToolBar* bar = FVodToolBar;
    // Another component of the toolbar bearing the name (or an unusable name) would make the
    // naming fail: such an entry is skipped.
    if (!IsValidIdent(name) || bar->FindComponent(name))
        return nullptr;
    // Commands are stored by index, so reordering or removing commands changes what an existing
    // file refers to. An index out of range, such as 7 with three commands, gives null: the button
    // is still created, but without handler and action.
    auto command = [&]() -> TATBCommand* {
        const int id = ini.ReadInteger(section, ItemKey(i, ".CommandID"), -1);
        return id >= 0 && id < FCommands->Count() ? FCommands->Items(id) : nullptr;
    };
    if (className.compare(kButtonClass, Qt::CaseInsensitive) == 0) {
        auto* button = new TVodToolBarButton(bar);
        button->SetName(name);
        // The flag is what later makes WriteCustomizedSection store the CommandID, without which
        // the button could not be linked again when it is recreated.
        button->SetCustomizerCreated(true);
        bar->AddToolBarControl(button);
        if (TATBCommand* c = command()) {
            button->OnClick = c->OnExecute;
            button->SetAction(c->Action());
            button->SetCommandID(c->Index());
        }
        return button;
    }
    // A separator gets neither the flag nor a command, and ApplyItemProperties has no branch for
    // it: name and position are all that a layout keeps.
    if (className.compare(kSeparatorClass, Qt::CaseInsensitive) == 0) {
        auto* separator = new TVodToolBarSeparator(bar);
        separator->SetName(name);
        bar->AddToolBarControl(separator);
        return separator;
    }
    if (className.compare(kGlowButtonClass, Qt::CaseInsensitive) == 0) {
        auto* glow = new TVodGlowButton(bar);
        glow->SetName(name);
        glow->SetCustomizerCreated(true);
        // The glow button needs a TImageList, so a toolbar list of another kind leaves it without
        // images.
        if (auto* images = dynamic_cast<TImageList*>(bar->Images()))
            glow->SetImages(images);
        glow->SetBounds(glow->Left(), glow->Top(), 23, 22);
        glow->SetAutoSize(true);
        bar->AddToolBarControl(glow);
        if (TATBCommand* c = command()) {
            glow->OnClick = c->OnExecute;
            glow->SetAction(c->Action());
            glow->SetCommandID(c->Index());
        }
        return glow;
    }
    // Entries of class "-1" whose control no longer exists end here, as do unknown classes;
    // LoadLayout then drops them.
    return nullptr;
}

void TVodToolBarCustomizer::ApplyItemProperties(
    const TCustomIniFile& ini, const QString& section, int i, TControl* control)
{
    const TButtonProperties* props = FButtonProperties;
    // The current value is the default, so a missing key leaves the property as it is. That
    // matters because the writer leaves out the properties whose flag is off.
    auto readInt
        = [&](const char* suffix, int current) { return ini.ReadInteger(section, ItemKey(i, suffix), current); };
    auto readText = [&](const char* suffix, const QString& current) {
        return ini.ReadString(section, ItemKey(i, suffix), current);
    };
    if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control)) {
        if (props->Glyph()) {
            button->SetImageIndex(readInt(".ImageIndex", button->ImageIndex()));
            button->SetForceImageIndex(readInt(".ForceImageIndex", button->ForceImageIndex() ? 1 : 0) != 0);
        }
        if (props->Visible())
            button->SetVisible(readInt(".Visible", button->Visible() ? 1 : 0) != 0);
        // Only a stored 1 turns the caption on, whereas for Visible every nonzero number counts as
        // true.
        if (props->ShowCaption())
            button->SetShowCaption(readInt(".ShowCaption", button->ShowCaption() ? 1 : 0) == 1);
        if (props->Caption())
            button->SetCaption(readText(".Caption", button->Caption()));
        if (props->Hint())
            button->SetHint(readText(".Hint", button->Hint()));
    } else if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control)) {
        // A glow button that the customizer did not create keeps its own image, whatever the file
        // says.
        if (props->Glyph() && glow->CustomizerCreated())
            glow->SetImageIndex(readInt(".ImageIndex", glow->ImageIndex()));
        if (props->Visible())
            glow->SetVisible(readInt(".Visible", glow->Visible() ? 1 : 0) != 0);
        if (props->ShowCaption())
            glow->SetShowCaption(readInt(".ShowCaption", glow->ShowCaption() ? 1 : 0) == 1);
        if (props->Caption())
            glow->SetCaption(readText(".Caption", glow->Caption()));
        if (props->Hint())
            glow->SetHint(readText(".Hint", glow->Hint()));
    }
}

void TVodToolBarCustomizer::ApplyImages(bool largeIcon)
{
    // Large images need both the flag and the list. With neither list usable the toolbar keeps the
    // images it has.
    if (largeIcon && FLargeImages)
        FVodToolBar->SetImages(FLargeImages);
    else if (FSmallImages)
        FVodToolBar->SetImages(FSmallImages);
}

// ---- RestoreDefaultLayout -------------------------------------------------------------------

void TVodToolBarCustomizer::RestoreDefaultLayout()
{
    // Opened with saving, because the erase at the end has to reach the file.
    WithLayoutFile(true, [&](TMemIniFile& ini) {
        TVodToolBar* bar = FVodToolBar;
        const QString section = DefaultSection(this);
        bar->SetCaption(ini.ReadString(section, QStringLiteral("DEZCaption"), bar->Caption()));
        const int glyphPosition = ini.ReadInteger(section, QStringLiteral("GlyphPosition"), 0);
        const bool largeIcon = ini.ReadInteger(section, QStringLiteral("LargeIcon"), 0) != 0;
        // Here a missing count reads as 0 and leaves the controls alone, so without a default
        // section nothing is freed.
        const int count = ini.ReadInteger(section, QStringLiteral("ToolBarItemCount"), 0);
        if (count > 0) {
            // The list is emptied before the controls go back, so none of them stays listed as
            // parked. All return at first, including those foreign to the default layout:
            // FindToolBarControl must see them, and the ones not ordered are freed below.
            const std::vector<TControl*> parked = std::exchange(FDeleteItems, {});
            for (TControl* control : parked)
                bar->AddToolBarControl(control);
            std::vector<TControl*> ordered;
            const int entries = EntryCount(ini, section, count);
            for (int i = 0; i < entries; ++i) {
                const QString name = ini.ReadString(section, ItemKey(i), QString());
                if (ini.ReadString(section, ItemKey(i, ".ClassName"), QString()).isEmpty())
                    continue;
                // Nothing is created here: a default control that no longer exists is simply left
                // out of the order.
                TControl* control = FindToolBarControl(name);
                if (!control || std::find(ordered.begin(), ordered.end(), control) != ordered.end())
                    continue;
                // The ButtonProperties flags are not consulted: a reset brings back all five
                // stored values of a button, including those the user may not edit.
                if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control)) {
                    button->SetImageIndex(ini.ReadInteger(section, ItemKey(i, ".ImageIndex"), button->ImageIndex()));
                    button->SetVisible(
                        ini.ReadInteger(section, ItemKey(i, ".Visible"), button->Visible() ? 1 : 0) != 0);
                    button->SetShowCaption(
                        ini.ReadInteger(section, ItemKey(i, ".ShowCaption"), button->ShowCaption() ? 1 : 0) == 1);
                    button->SetCaption(ini.ReadString(section, ItemKey(i, ".Caption"), button->Caption()));
                    button->SetHint(ini.ReadString(section, ItemKey(i, ".Hint"), button->Hint()));
                }
                ordered.push_back(control);
            }
            // Glow buttons keep their layout, since the stored position was taken from the first
            // toolbar button and says nothing about them. What is taken off is destroyed, not
            // parked, so pointers to those controls are invalid afterwards.
            OrderControls(bar, ordered, FDialogSettings->EditGlyphPosition(), glyphPosition, false,
                [](TControl* control) { Free(control); });
        }
        ApplyImages(largeIcon);
        // With the section gone the next LoadLayout reads a count of -1 and leaves the order
        // alone.
        ini.EraseSection(Name());
    });
}

// ---- The customized section -----------------------------------------------------------------

namespace {

// Names in use: every component the toolbar owns, its items and parked controls (whoever
// owns them: a layout entry of such a name would find that control) and the names written
// so far.
class TNameSet {
public:
    explicit TNameSet(const TVodToolBarCustomizer* c)
        : FBar(c->VodToolBar())
    {
        // Items and parked controls are added by name because FindComponent sees only what the
        // toolbar owns, and they may belong to another owner.
        if (FBar)
            for (int i = 0; i < FBar->ToolBarControlCount(); ++i)
                Add(FBar->ToolBarControls(i)->Name());
        for (const TControl* control : c->DeletedItems())
            Add(control->Name());
    }
    bool Taken(const QString& name) const
    {
        // FNames holds upper-case names, so "Open" and "OPEN" collide.
        return (FBar && FBar->FindComponent(name)) || FNames.contains(name.toUpper());
    }
    void Add(const QString& name) { FNames.insert(name.toUpper()); }
    // prefix + the smallest N from 1 that is free; the name joins the set.
    QString Next(const QString& prefix)
    {
        // The search starts again at 1 on each call and so fills gaps: with 1 and 3 taken it
        // yields 2, and the next call yields 4.
        for (int n = 1;; ++n) {
            const QString name = prefix + QString::number(n);
            if (!Taken(name)) {
                Add(name);
                return name;
            }
        }
    }
    // name when it is a free identifier, else prefix + N; the result joins the set.
    QString FreeOr(const QString& name, const QString& prefix)
    {
        // "Open" is used as it is when free, while a second "Open" or a text with a space, such as
        // "Save As", gets a generated name.
        if (IsValidIdent(name) && !Taken(name)) {
            Add(name);
            return name;
        }
        return Next(prefix);
    }

private:
    const TVodToolBar* FBar;
    QSet<QString> FNames;
};

} // namespace

void WriteCustomizedSection(TVodToolBarCustomizer* c, const TCustomizedLayout& layout)
{
    if (!c || !c->EnablePersistence() || c->FileName().isEmpty())
        return;
    TIniFile ini(c->FileName());
    const QString section = c->Name();
    const TButtonProperties* props = c->ButtonProperties();
    TNameSet names(c);
    // The names of all existing controls are gathered before any entry is written. Otherwise a new
    // entry near the top could take the name of a control further down, and loading would resolve
    // both entries to that control.
    for (const auto& [text, item] : layout.Items) {
        if (item && item->DEZItem)
            if (auto* component = dynamic_cast<TComponent*>(item->DEZItem))
                names.Add(component->Name());
    }
    // Clears the keys of the previous layout. A property whose flag has been switched off since
    // then would otherwise keep its old value in the file.
    ini.EraseSection(section);
    if (layout.Caption)
        ini.WriteString(section, QStringLiteral("DEZCaption"), *layout.Caption);
    if (layout.GlyphPosition)
        ini.WriteInteger(section, QStringLiteral("GlyphPosition"), *layout.GlyphPosition);
    if (layout.LargeIcon)
        ini.WriteBool(section, QStringLiteral("LargeIcon"), *layout.LargeIcon);
    // Written for an empty list too, since LoadLayout acts on a stored 0 but not on a missing
    // count.
    ini.WriteInteger(section, QStringLiteral("ToolBarItemCount"), int(layout.Items.size()));

    for (int i = 0; i < int(layout.Items.size()); ++i) {
        const auto& [text, item] = layout.Items[size_t(i)];
        auto writeName = [&](const QString& name, const QString& className) {
            ini.WriteString(section, ItemKey(i), name);
            ini.WriteString(section, ItemKey(i, ".ClassName"), className);
        };
        // Uses the same flags as ApplyItemProperties. It dereferences item, so it may be called
        // only in the branches below that have a record.
        auto writeProperties = [&] {
            if (props->Glyph()) {
                ini.WriteInteger(section, ItemKey(i, ".ImageIndex"), item->ImageIndex);
                ini.WriteBool(section, ItemKey(i, ".ForceImageIndex"), item->ForceImageIndex);
            }
            if (props->Visible())
                ini.WriteBool(section, ItemKey(i, ".Visible"), item->Visible);
            if (props->ShowCaption())
                ini.WriteBool(section, ItemKey(i, ".ShowCaption"), item->ShowCaption);
            if (props->Caption())
                ini.WriteString(section, ItemKey(i, ".Caption"), item->Caption);
            if (props->Hint())
                ini.WriteString(section, ItemKey(i, ".Hint"), item->Hint);
        };
        // A CommandID of -1 may be written: on loading it fails the range check and the button
        // gets no command.
        auto writeCommand = [&] { ini.WriteInteger(section, ItemKey(i, ".CommandID"), item->CommandID); };

        if (!item) {
            writeName(text, kOtherClass);
        } else if (item->DEZItem) {
            // If the object is not a TControl, control is null, every cast below fails as well,
            // and the entry is written under its list text with class "-1".
            auto* control = dynamic_cast<TControl*>(item->DEZItem);
            const QString name = control ? control->Name() : text;
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control)) {
                writeName(name, kButtonClass);
                // The command is needed only to recreate a button. A button from the toolbar's own
                // design already has its handler, and loading would not read the index for it.
                if (button->CustomizerCreated())
                    writeCommand();
                writeProperties();
            } else if (dynamic_cast<TVodToolBarSeparator*>(control)) {
                writeName(name, kSeparatorClass);
            } else if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control)) {
                writeName(name, kGlowButtonClass);
                if (glow->CustomizerCreated())
                    writeCommand();
                writeProperties();
            } else {
                writeName(name, kOtherClass);
            }
        } else if (item->IsSeparator) {
            // The name generated in the dialog is kept if it is still a free identifier; otherwise
            // the entry gets the next free numbered one.
            writeName(names.FreeOr(item->Caption, kSeparatorPrefix), kSeparatorClass);
        } else if (item->IsGlowButton) {
            writeName(names.FreeOr(text, kGlowButtonClass), kGlowButtonClass);
            writeCommand();
            writeProperties();
        } else {
            // Unlike a glow button, a new plain button never takes its text as name; the text is
            // stored only as its caption.
            writeName(names.Next(kButtonClass), kButtonClass);
            writeCommand();
            writeProperties();
        }
    }
}
