// The update engine's windows: the what's-new and licence dialogs and the download progress
// window.
#include "update/WUpdate.h"
#include "update/WUpdateProgress.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Properties.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"


namespace {

// Shows the downloaded what's-new and licence texts in modal windows, and the progress of a
// download in a small form. Both dialog methods look into the stream for its format, offer the
// decoded text to an event handler if one is set, and build their form inside OnUiThread, so a
// threaded run can call them too. They return 0 to let the update go on and -1 to stop it.
// Handlers get the text whole, while the windows show it through ShownText, which limits its size
// and line length.
constexpr int DialogSize = 400;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
// Shown lines are cut at this many characters: laying out one long line is as slow as a long text.
constexpr qint64 MaxShownBytes = TNetUpdate::MaxShownTextBytes;
constexpr int MaxLineLength = 4096;

// A negative limit reads the whole stream. The position goes back to 0 before and after, because
// the same stream is read several times: for its format, for the handler and for the window.
QByteArray StreamBytes(TStream* stream, qint64 limit = -1)
{
    stream->SetPosition(0);
    const qint64 size = limit < 0 ? stream->Size() : std::min(stream->Size(), limit);
    QByteArray data(size, '\0');
    data.truncate(stream->Read(data.data(), data.size()));
    stream->SetPosition(0);
    return data;
}

// Decodes the stream without a limit, for the event handlers; the windows use ShownText.
QString StreamText(TStream* stream)
{
    return DecodeText(StreamBytes(stream), TEncoding::Default);
}

// The part of a text a dialog shows (see MaxShownBytes).
QString ShownText(TStream* stream)
{
    const QString text = DecodeText(StreamBytes(stream, MaxShownBytes), TEncoding::Default);
    QString shown;
    int lineLength = 0;
    // Nothing is dropped from a long line, it is only broken: a line of 5000 characters becomes
    // one of 4096 and one of 904. The counter restarts at 1, not 0, because the current character
    // already belongs to the new line.
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r') {
            lineLength = 0;
        } else if (++lineLength > MaxLineLength) {
            shown += u'\n';
            lineLength = 1;
        }
        shown += c;
    }
    return shown;
}

std::unique_ptr<TStringList> StreamLines(TStream* stream)
{
    auto lines = std::make_unique<TStringList>();
    lines->SetText(StreamText(stream));
    return lines;
}

// A plain 400 x 400 dialog, centred, with only the system menu.
std::unique_ptr<TForm> NewTextDialog(const QString& name, const QString& caption)
{
    // Application is passed as owner, but the unique_ptr deletes the form as soon as the caller's
    // scope ends, so no control pointer may be used after that.
    auto form = std::make_unique<TForm>(Application);
    form->SetName(name);
    form->SetCaption(caption);
    // The size first: a dialog border fixes the size the form has.
    form->SetBounds(0, 0, DialogSize, DialogSize);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    return form;
}

// The form is passed as owner and the parent is the control it sits in, so left and top count from
// the parent's corner. The returned pointer is for setting up only; callers here do not delete it.
template <class T>
T* NewControl(TForm* form, TWinControl* parent, const QString& name, int left, int top, int width, int height)
{
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// The styled UI's HTML label is made through the class registry by its name, since the update
// library builds on the platform alone. A program that registered no such label shows HTML
// texts in the memo.
const QString HTMLLabelClass = QStringLiteral("THTMLabel");

// Both properties are tested along with the class because NewHTMLLabel sets them by name. If one
// is lacking, WhatsNewDialog takes the memo instead.
bool HTMLLabelRegistered()
{
    return ClassInheritsFrom(HTMLLabelClass, QStringLiteral("TControl")) &&
           GetPropInfo(HTMLLabelClass, QStringLiteral("HTMLText")) && GetPropInfo(HTMLLabelClass, QStringLiteral("AutoSizing"));
}

// The label, sized to its text's height; its markup goes into the string list it owns (its
// "HTMLText" property), one list line a text line.
TControl* NewHTMLLabel(TForm* form, TWinControl* parent, const QString& name, int left, int top, int width, const QString& html)
{
    auto* label = dynamic_cast<TControl*>(CreateObject(HTMLLabelClass, form));
    if (!label)
        return nullptr;
    label->SetName(name);
    label->SetParent(parent);
    label->SetBounds(left, top, width, 20);
    // The property hands out the label's own list, so filling that list changes the label; it must
    // not be deleted here.
    if (auto* lines = dynamic_cast<TStrings*>(GetPropValue(label, QStringLiteral("HTMLText")).value<TObject*>()))
        lines->SetText(html);
    // Switched on last, when width and text are set: the height of 20 given above is only a
    // starting value.
    SetPropValue(label, QStringLiteral("AutoSizing"), true);
    return label;
}

// The read-only text control of both dialogs at (10, 10): a rich edit for rich text, else a
// memo; word wrap and a vertical scroll bar.
TWinControl* NewTextControl(TForm* form, TStream* stream, bool rich, int width, int height)
{
    if (rich) {
        auto* edit = NewControl<TRichEdit>(form, form, QStringLiteral("TextControl"), 10, 10, width, height);
        edit->SetWordWrap(true);
        edit->SetScrollBars(ssVertical);
        // Rich text is loaded as a document only when it fits the limit whole, since markup cut in
        // the middle would no longer be complete. A longer one goes in as decoded, shortened text.
        if (stream->Size() <= MaxShownBytes)
            edit->LoadDocument(StreamBytes(stream));
        else
            edit->SetText(ShownText(stream));
        edit->SetReadOnly(true);
        return edit;
    }
    auto* memo = NewControl<TMemo>(form, form, QStringLiteral("TextControl"), 10, 10, width, height);
    memo->SetWordWrap(true);
    memo->SetScrollBars(ssVertical);
    memo->SetText(ShownText(stream));
    memo->SetReadOnly(true);
    return memo;
}

} // namespace

// A handler takes the place of the window, except for rich text, which goes straight to the
// window. Its answer is preset to 1, so a handler that leaves it alone lets the update go on; any
// other value gives -1.
int TNetUpdate::WhatsNewDialog(TMemoryStream* stream)
{
    const bool rich = StreamIsRTF(stream);
    if (OnDownloadedWhatsNew && !rich) {
        std::unique_ptr<TStringList> lines = StreamLines(stream);
        int res = 1;
        OnUiThread([&] { OnDownloadedWhatsNew(this, lines.get(), res); });
        return res == 1 ? 0 : -1;
    }
    const bool html = !rich && StreamIsHTML(stream);
    int result = mrCancel;
    // The lambda writes to locals by reference, so it must have finished before result is read
    // below.
    OnUiThread([&] {
        const QString section = QStringLiteral("whatsnew");
        QString caption = ControlValue(section, QStringLiteral("caption"));
        std::unique_ptr<TForm> form = NewTextDialog(QStringLiteral("WhatsNewDialog"), caption.isEmpty() ? QStringLiteral("What's new") : caption);
        // The margins are 10 on each side; the 60 covers 10 above the text, 10 below it, the 25 of
        // the buttons and 15 under them. A client area of 400 x 400 gives a text of 380 x 340,
        // with the buttons at 360 and Cancel starting at 315.
        const int width = form->ClientWidth() - 20;
        const int height = form->ClientHeight() - 60;
        if (html && HTMLLabelRegistered()) {
            auto* box = NewControl<TScrollBox>(form.get(), form.get(), QStringLiteral("TextControl"), 10, 10, width, height);
            box->SetBorderStyle(bsNone);
            // The label is 20 narrower than its box, which leaves room for a vertical scroll bar.
            NewHTMLLabel(form.get(), box, QStringLiteral("HTMLLabel"), 0, 0, width - 20, ShownText(stream));
        } else {
            NewTextControl(form.get(), stream, rich, width, height);
        }
        const int right = 10 + width;
        const int top = 10 + height + 10;
        auto* ok = NewControl<TButton>(form.get(), form.get(), QStringLiteral("OKButton"), right - 2 * ButtonWidth - 10, top, ButtonWidth, ButtonHeight);
        ok->SetCaption(ControlValue(section, QStringLiteral("okbtn"), QStringLiteral("Ok")));
        ok->SetModalResult(mrOk);
        ok->SetTabOrder(0);
        auto* cancel = NewControl<TButton>(form.get(), form.get(), QStringLiteral("CancelButton"), right - ButtonWidth, top, ButtonWidth, ButtonHeight);
        cancel->SetCaption(ControlValue(section, QStringLiteral("cancelbtn"), QStringLiteral("Cancel")));
        cancel->SetModalResult(mrCancel);
        cancel->SetTabOrder(1);
        result = form->ShowModal();
    });
    // Closing the window in another way than with the OK button counts as a refusal.
    if (result == mrOk)
        return 0;
    DoStatus(938, QString(), 14, 0);
    return -1;
}

// Unlike in WhatsNewDialog, a handler does not replace the window for plain text: the window still
// opens, and both the handler and the user must agree. For rich text the handler's answer is final
// and no window opens.
int TNetUpdate::EULADialog(TMemoryStream* stream)
{
    const bool rich = StreamIsRTF(stream);
    int eventResult = 0;
    if (OnDownloadedEULA) {
        std::unique_ptr<TStringList> lines = StreamLines(stream);
        int res = 1;
        OnUiThread([&] { OnDownloadedEULA(this, lines.get(), res); });
        if (res != 1)
            eventResult = -1;
        if (rich)
            return eventResult;
    }
    bool accepted = false;
    OnUiThread([&] {
        const QString section = QStringLiteral("eula");
        std::unique_ptr<TForm> form = NewTextDialog(QStringLiteral("EULADialog"), ControlValue(section, QStringLiteral("caption")));
        const int width = form->ClientWidth() - 20;
        const int height = form->ClientHeight() - 60;
        NewTextControl(form.get(), stream, rich, width, height);
        const int top = 10 + height + 10;
        auto* ok = NewControl<TButton>(form.get(), form.get(), QStringLiteral("OKButton"), 10 + width - ButtonWidth, top, ButtonWidth, ButtonHeight);
        ok->SetCaption(ControlValue(section, QStringLiteral("okbtn"), QStringLiteral("Ok")));
        ok->SetModalResult(mrOk);
        ok->SetTabOrder(0);
        auto* accept = NewControl<TRadioButton>(form.get(), form.get(), QStringLiteral("AcceptButton"), 10, top, 113, 17);
        accept->SetCaption(ControlValue(section, QStringLiteral("accept"), QStringLiteral("I accept")));
        auto* notAccept = NewControl<TRadioButton>(form.get(), form.get(), QStringLiteral("NotAcceptButton"), 10 + accept->Width() + 20, top, 113, 17);
        notAccept->SetCaption(ControlValue(section, QStringLiteral("notaccept"), QStringLiteral("I do not accept")));
        // Refusal is preselected, so the user has to choose acceptance actively.
        notAccept->SetChecked(true);
        form->ShowModal();
        // The radio button decides, not the result of ShowModal. It is read here because the form
        // and its buttons are gone once the lambda ends.
        accepted = accept->Checked();
    });
    // A refusal by the handler stands even when the user accepted.
    return accepted ? eventResult : -1;
}

// Only builds the window; SetProgress fills it. The flags leave out the system menu and the close
// button, so the title bar offers no way to close it during a download.
TProgressForm::TProgressForm(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("ProgressForm"));
    SetCaption(NetUpdateMessageText(978));
    SetBounds(0, 0, 300, 110);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    Label = new TLabel(this);
    Label->SetName(QStringLiteral("Label"));
    Label->SetParent(this);
    Label->SetBounds(10, 10, 264, 13);
    Bar = new TProgressBar(this);
    Bar->SetName(QStringLiteral("ProgressBar"));
    Bar->SetParent(this);
    Bar->SetBounds(10, 40, 264, 17);
    // Tied to both sides, the bar follows the width of the form.
    Bar->SetAnchors(AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akRight));
}

// The maximum is set before the position so that the position fits the new range. Values are
// clamped: 500 of 200 shows as 200, and an unknown size of 0 keeps the bar at 0.
void TProgressForm::SetProgress(const QString& fileName, int pos, int size)
{
    Bar->SetMax(std::max(0, size));
    Bar->SetPosition(std::clamp(pos, 0, std::max(0, size)));
    Label->SetCaption(NetUpdateMessageText(977).replace(QStringLiteral("%s"), ExtractFileName(fileName)));
    SetCaption(NetUpdateMessageText(978));
}
