// The content of a rich hint.
#include "ui/base/VodHintInfo.h"

#include "ui/base/GDIPicture.h"

void VodHintInfo::TStringList::Assign(const TPersistent* source)
{
    // Null fails this cast as well, so it reaches TPersistent::Assign like a source that is no
    // string list.
    if (const auto* strings = dynamic_cast<const TStrings*>(source)) {
        ::TStringList::Assign(*strings);
        return;
    }
    TPersistent::Assign(source);
}

TVodHintInfo::TVodHintInfo()
    : FNotes(std::make_unique<VodHintInfo::TStringList>()), FPicture(std::make_unique<TGDIPPicture>())
{
}

TVodHintInfo::~TVodHintInfo() = default;

void TVodHintInfo::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TVodHintInfo*>(Source);
    if (!source || source == this)
        return;
    FTitle = source->FTitle;
    // The lines are copied into the list this object already owns, so a pointer obtained from
    // Notes stays valid.
    FNotes->Assign(static_cast<const TStrings&>(*source->FNotes));
    FShowHelp = source->FShowHelp;
    FPicture->Assign(source->FPicture.get());
    FWideTitle = source->FWideTitle;
    FWideNotes = source->FWideNotes;
}

bool TVodHintInfo::IsEmpty() const
{
    return FTitle.isEmpty() && FNotes->Text().isEmpty();
}

void TVodHintInfo::SetNotes(const TStrings* Value)
{
    // Passing the object's own list back changes nothing: it is neither copied onto itself nor
    // cleared, while null empties it.
    if (Value && Value != FNotes.get())
        FNotes->Assign(*Value);
    else if (!Value)
        FNotes->Clear();
}

void TVodHintInfo::SetPicture(const TPersistent* Value)
{
    FPicture->Assign(Value);
}
