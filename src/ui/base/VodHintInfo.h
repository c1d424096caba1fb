#pragma once
// VodHintInfo: the content of a rich hint in the Office manner: a title, lines of notes, a
// picture and a help flag. Every styled control that offers such a hint owns one as its
// OfficeHint property; controls copy it between each other with Assign.
//
// Error model: nothing raises; Assign from anything but a TVodHintInfo is ignored.
//
// Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/rtl/Classes.h"

#include <QString>
#include <memory>

class TGDIPPicture;

namespace VodHintInfo {
// A string list that is also an object of the component model, so persistence and the
// property registry can reach a published TStrings property.
class TStringList : public TPersistent, public ::TStringList {
    WL_CLASS(TStringList, TPersistent)
public:
    void Assign(const TPersistent* source) override;
    using ::TStringList::Assign;
};
} // namespace VodHintInfo

class TVodHintInfo : public TPersistent {
    WL_CLASS(TVodHintInfo, TPersistent)
public:
    TVodHintInfo();
    ~TVodHintInfo() override;
    TVodHintInfo(const TVodHintInfo&) = delete;
    TVodHintInfo& operator=(const TVodHintInfo&) = delete;

    // From a TVodHintInfo: Title, Notes, ShowHelp, Picture, WideTitle and WideNotes, each a
    // copy of its own. Any other source, nil included, is ignored.
    void Assign(const TPersistent* Source) override;
    // True when Title and the notes' text are empty (picture and flags do not count).
    bool IsEmpty() const;

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    // The body lines (owned).
    VodHintInfo::TStringList* Notes() const { return FNotes.get(); }
    // Copies the lines.
    void SetNotes(const TStrings* Value);
    // The picture (owned).
    TGDIPPicture* Picture() const { return FPicture.get(); }
    // Copies the picture (nil empties it).
    void SetPicture(const TPersistent* Value);
    bool ShowHelp() const { return FShowHelp; }
    void SetShowHelp(bool Value) { FShowHelp = Value; }
    // Wide-text variants of title and notes; not stored in form data.
    const QString& WideTitle() const { return FWideTitle; }
    void SetWideTitle(const QString& Value) { FWideTitle = Value; }
    const QString& WideNotes() const { return FWideNotes; }
    void SetWideNotes(const QString& Value) { FWideNotes = Value; }

private:
    QString FTitle;
    std::unique_ptr<VodHintInfo::TStringList> FNotes;
    std::unique_ptr<TGDIPPicture> FPicture;
    bool FShowHelp = false;
    QString FWideTitle;
    QString FWideNotes;
};
