/*
 * Leads the user through an update page by page, each button's handler doing the next stage of the
 * TNetUpdate run and then turning the page. StartButtonClick connects and checks the version,
 * ControlButtonClick goes on to the what's-new, licence or file page, and DownloadFiles leads to
 * RestartButtonClick; pages with nothing to show are skipped. The handlers share the engine in
 * FNetUpdate, which has to be set after FormCreate, as that clears it. With FAutoRun set, the
 * handlers call one another after a short pause. Early ends go through UpdateDone, which stops the
 * connection and closes the window.
 */
#include "update/WuWizForm.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/gdi/Graphics.h"
#include "platform/gui/CheckLst.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/FormBuilder.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Classes.h"
#include "update/WUpdate.h"

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Wait before an automatic click; messages are pumped meanwhile, so the page just opened gets
// painted.
constexpr int AutoPauseMs = 350;
// Longer what's-new and licence texts are cut to this size before they are loaded into a control.
constexpr qint64 MaxShownBytes = TNetUpdate::MaxShownTextBytes;
constexpr int BillboardWidth = 116;
constexpr int BillboardHeight = 201;

// The file index a list item carries as its object.
TObject* IndexObject(int index)
{
    // The pointer is only a number in disguise and must not be dereferenced. Index 0 becomes a
    // null pointer, so a null object means the first file, not a missing one.
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(index));
}

int ObjectIndex(TObject* object)
{
    return int(reinterpret_cast<intptr_t>(object));
}

// Replaces the stream's content with the lines.
void RewriteStream(TMemoryStream& stream, TStrings& lines)
{
    stream.Clear();
    lines.SaveToStream(stream);
    // Saving leaves the position at the end, where the next reader would find nothing.
    stream.SetPosition(0);
}

} // namespace

// The picture is centred across any width, but its heights are fixed down to y = 170, so the image
// has to be taller than that; BillboardHeight is.
void PaintDefaultBillboard(QImage& image)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(0x1B, 0x3F, 0x7A));
    sky.setColorAt(1, QColor(0x5C, 0x9C, 0xD6));
    painter.fillRect(image.rect(), sky);
    // A board outline with a chip, and a download arrow above it.
    const qreal cx = image.width() / 2.0;
    painter.setPen(QPen(QColor(0xE8, 0xF1, 0xFA), 2));
    painter.setBrush(QColor(0x2E, 0x7D, 0x32));
    painter.drawRoundedRect(QRectF(cx - 40, 120, 80, 50), 5, 5);
    painter.setBrush(QColor(0x21, 0x21, 0x21));
    painter.drawRect(QRectF(cx - 16, 132, 32, 26));
    // Four pins, 8 pixels apart. In the 116 pixel billboard cx is 58, so they stand at x = 46, 54,
    // 62 and 70, above and below the chip, which spans y = 132 to 158.
    for (int pin = 0; pin < 4; ++pin) {
        painter.drawLine(QPointF(cx - 12 + pin * 8, 128), QPointF(cx - 12 + pin * 8, 132));
        painter.drawLine(QPointF(cx - 12 + pin * 8, 158), QPointF(cx - 12 + pin * 8, 162));
    }
    QPainterPath arrow;
    arrow.moveTo(cx - 10, 30);
    arrow.lineTo(cx + 10, 30);
    arrow.lineTo(cx + 10, 70);
    arrow.lineTo(cx + 24, 70);
    arrow.lineTo(cx, 100);
    arrow.lineTo(cx - 24, 70);
    arrow.lineTo(cx - 10, 70);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(0x0D, 0x2A, 0x55), 2));
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    painter.drawPath(arrow);
}

TWUWIZ::TWUWIZ(TComponent* owner) : TForm(owner) {}

TWUWIZ::~TWUWIZ() = default;

// Creates all pages, controls and handlers, but leaves FNetUpdate to the caller. The handlers
// capture the form by plain pointer, which holds because they belong to the form and its own
// controls.
TWUWIZ* BuildWUWIZ(TComponent* owner)
{
    auto* f = new TWUWIZ(owner);
    TFormBuilder b(f, QStringLiteral("WUWIZ"));
    f->SetBorderStyle(bsDialog);
    f->SetBounds(0, 0, 474, 284);
    f->setFixedSize(474, 284);
    f->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    f->Font()->SetName(QStringLiteral("Verdana"));
    f->Font()->SetSize(9);
    f->OnCreate = [f](TObject* sender) { f->FormCreate(sender); };
    f->OnActivate = [f](TObject* sender) { f->FormActivate(sender); };
    f->OnCloseQuery = [f](TObject* sender, bool& canClose) { f->FormCloseQuery(sender, canClose); };

    f->Shape1 = b.Place<TShape>(QStringLiteral("Shape1"), f, 2, 1, 471, 281);
    f->Shape1->Brush()->SetColor(clBtnFace);
    f->Billboard = b.Place<TImage>(QStringLiteral("Billboard"), f, 9, 27, BillboardWidth, BillboardHeight);
    f->Billboard->SetStretch(true);
    {
        TBitmap picture;
        picture.SetPixelFormat(pf32bit);
        picture.SetSize(BillboardWidth, BillboardHeight);
        PaintDefaultBillboard(*picture.Image());
        f->Billboard->Picture()->SetGraphic(&picture);
    }
    f->PageControl1 = b.Place<TPageControl>(QStringLiteral("PageControl1"), f, 136, 8, 329, 265);
    f->PageControl1->SetStyle(tsFlatButtons);
    // The tabs are hidden, so the user cannot jump between pages; only the handlers turn them.
    auto sheet = [&](const QString& name) {
        TTabSheet* s = b.Make<TTabSheet>(name);
        s->SetPageControl(f->PageControl1);
        s->SetTabVisible(false);
        return s;
    };
    // Each page gets its button at the same spot, which the user can therefore click through
    // without moving the mouse.
    auto button = [&](const QString& name, TWinControl* parent, void (TWUWIZ::*handler)(TObject*)) {
        TButton* control = b.Place<TButton>(name, parent, 224, 224, 91, 25);
        control->OnClick = [f, handler](TObject* sender) { (f->*handler)(sender); };
        return control;
    };
    // Sets only the position; the label keeps the size it already has.
    auto label = [&](const QString& name, TWinControl* parent, int left, int top) {
        TLabel* control = b.Make<TLabel>(name);
        control->SetParent(parent);
        control->SetBounds(left, top, control->Width(), control->Height());
        return control;
    };

    f->TabSheet1 = sheet(QStringLiteral("TabSheet1"));
    f->WelcomeLabel = b.Place<TLabel>(QStringLiteral("WelcomeLabel"), f->TabSheet1, 0, 24, 263, 28);
    f->WelcomeLabel->SetAutoSize(false);
    f->WelcomeLabel->SetWordWrap(true);
    f->StartButton = button(QStringLiteral("StartButton"), f->TabSheet1, &TWUWIZ::StartButtonClick);
    f->StartButton->SetDefault(true);

    f->TabSheet2 = sheet(QStringLiteral("TabSheet2"));
    f->VersionInfoLabel = b.Place<TLabel>(QStringLiteral("VersionInfoLabel"), f->TabSheet2, 0, 16, 305, 85);
    f->VersionInfoLabel->SetAutoSize(false);
    f->VersionInfoLabel->SetWordWrap(true);
    f->ControlButton = button(QStringLiteral("ControlButton"), f->TabSheet2, &TWUWIZ::ControlButtonClick);
    // Stays disabled until StartButtonClick has a result to act on.
    f->ControlButton->SetEnabled(false);

    f->TabSheet3 = sheet(QStringLiteral("TabSheet3"));
    f->Label1 = label(QStringLiteral("Label1"), f->TabSheet3, 0, 8);
    f->WhatsNewMemo = b.Place<TMemo>(QStringLiteral("WhatsNewMemo"), f->TabSheet3, 0, 24, 313, 193);
    f->WhatsNewMemo->SetReadOnly(true);
    f->WhatsNewMemo->SetScrollBars(ssBoth);
    // Lies exactly over WhatsNewMemo. ControlButtonClick shows one of the two, depending on
    // whether the text is RTF; the licence page has the same pair.
    f->WhatsNewRichEdit = b.Place<TRichEdit>(QStringLiteral("WhatsNewRichEdit"), f->TabSheet3, 0, 24, 313, 193);
    f->WhatsNewRichEdit->SetReadOnly(true);
    f->WhatsNewRichEdit->SetVisible(false);
    f->NewButton = button(QStringLiteral("NewButton"), f->TabSheet3, &TWUWIZ::NewButtonClick);

    f->TabSheet6 = sheet(QStringLiteral("TabSheet6"));
    f->Label4 = label(QStringLiteral("Label4"), f->TabSheet6, 0, 8);
    f->Label5 = label(QStringLiteral("Label5"), f->TabSheet6, 0, 56);
    f->FileLabel = label(QStringLiteral("FileLabel"), f->TabSheet6, 152, 56);
    f->FileProgress = b.Place<TProgressBar>(QStringLiteral("FileProgress"), f->TabSheet6, 0, 80, 313, 17);
    f->Label6 = label(QStringLiteral("Label6"), f->TabSheet6, 0, 136);
    f->TotalProgress = b.Place<TProgressBar>(QStringLiteral("TotalProgress"), f->TabSheet6, 0, 160, 313, 17);
    f->CancelButton = button(QStringLiteral("CancelButton"), f->TabSheet6, &TWUWIZ::CancelButtonClick);

    f->TabSheet4 = sheet(QStringLiteral("TabSheet4"));
    f->Label2 = label(QStringLiteral("Label2"), f->TabSheet4, 0, 8);
    f->EULAMemo = b.Place<TMemo>(QStringLiteral("EULAMemo"), f->TabSheet4, 0, 24, 313, 193);
    f->EULAMemo->SetReadOnly(true);
    f->EULAMemo->SetScrollBars(ssBoth);
    f->EULARichEdit = b.Place<TRichEdit>(QStringLiteral("EULARichEdit"), f->TabSheet4, 0, 24, 313, 193);
    f->EULARichEdit->SetReadOnly(true);
    f->EULARichEdit->SetVisible(false);
    f->RAccept = b.Place<TRadioButton>(QStringLiteral("RAccept"), f->TabSheet4, 1, 220, 210, 17);
    f->RAccept->OnClick = [f](TObject* sender) { f->RAcceptClick(sender); };
    f->RNoAccept = b.Place<TRadioButton>(QStringLiteral("RNoAccept"), f->TabSheet4, 1, 238, 210, 17);
    // Both radio buttons share one handler, which looks at which of them is checked.
    f->RNoAccept->OnClick = [f](TObject* sender) { f->RAcceptClick(sender); };
    f->EULAButton = button(QStringLiteral("EULAButton"), f->TabSheet4, &TWUWIZ::EULAButtonClick);
    // Enabled by RAcceptClick once the user has chosen, so the page cannot be passed without an
    // answer.
    f->EULAButton->SetEnabled(false);

    f->TabSheet5 = sheet(QStringLiteral("TabSheet5"));
    f->Label3 = label(QStringLiteral("Label3"), f->TabSheet5, 0, 8);
    f->CheckListBox1 = b.Place<TCheckListBox>(QStringLiteral("CheckListBox1"), f->TabSheet5, 0, 24, 313, 193);
    f->FilesButton = button(QStringLiteral("FilesButton"), f->TabSheet5, &TWUWIZ::FilesButtonClick);

    f->TabSheet7 = sheet(QStringLiteral("TabSheet7"));
    f->Label7 = label(QStringLiteral("Label7"), f->TabSheet7, 0, 8);
    f->Label8 = label(QStringLiteral("Label8"), f->TabSheet7, 0, 96);
    f->RestartButton = button(QStringLiteral("RestartButton"), f->TabSheet7, &TWUWIZ::RestartButtonClick);

    // item is a reference to the form's field, so the new menu item is stored there as well. Its
    // caption is set later, in StartButtonClick.
    auto popup = [&](const QString& menuName, const QString& itemName, TMemo* memo, void (TWUWIZ::*handler)(TObject*),
                     TMenuItem*& item) {
        auto* menu = b.Make<TPopupMenu>(menuName);
        item = b.Make<TMenuItem>(itemName);
        item->OnClick = [f, handler](TObject* sender) { (f->*handler)(sender); };
        menu->Items()->Add(item);
        memo->SetPopupMenu(menu);
        return menu;
    };
    f->PopupMenu1 = popup(QStringLiteral("PopupMenu1"), QStringLiteral("ViewinNotepad1"), f->WhatsNewMemo,
                          &TWUWIZ::ViewinNotepad1Click, f->ViewinNotepad1);
    f->PopupMenu2 = popup(QStringLiteral("PopupMenu2"), QStringLiteral("ViewinNotepad2"), f->EULAMemo,
                          &TWUWIZ::ViewinNotepad2Click, f->ViewinNotepad2);
    b.Finish();
    return f;
}

void TWUWIZ::FormCreate(TObject*)
{
    // The path can only be shortened with an ellipsis when the label has a fixed width, so
    // autosizing goes off before the 166 pixels are set.
    FileLabel->SetEllipsisPosition(epPathEllipsis);
    FileLabel->SetAutoSize(false);
    FileLabel->SetWidth(166);
    PageControl1->SetActivePage(TabSheet1);
    // An engine assigned before this point would be lost, and StartButtonClick does nothing
    // without one.
    FNetUpdate = nullptr;
}

void TWUWIZ::FormActivate(TObject*)
{
    // The check starts once, on the first activation: coming back from a message box
    // activates the window again.
    if (FStarted)
        return;
    // Set before the wait below, which pumps messages and could activate the window again.
    FStarted = true;
    if (StartButton->CanFocus())
        StartButton->SetFocus();
    if (FAutoStart) {
        PageControl1->SetActivePage(TabSheet2);
        WaitPumpingMessages(AutoPauseMs);
        StartButtonClick(StartButton);
    }
}

// Closing by the title bar comes through here too, so the connection is stopped on that way out as
// well. See UpdateDone for why the nested Close does not loop.
void TWUWIZ::FormCloseQuery(TObject*, bool& canClose)
{
    UpdateDone();
    canClose = true;
}

void TWUWIZ::AutoPause()
{
    WaitPumpingMessages(AutoPauseMs);
}

// Widens the button for its caption plus 16 pixels and keeps the right edge in place. A button at
// 224 with width 91 ends at 315; if 120 pixels are needed, it moves to 195. It does not shrink,
// and the caption must be set before the call.
void TWUWIZ::FitButton(TButton* button)
{
    const int needed = QFontMetrics(QtFontOf(button->Font())).horizontalAdvance(button->Caption()) + 16;
    if (needed > button->Width()) {
        const int right = button->Left() + button->Width();
        button->SetBounds(right - needed, button->Top(), needed, button->Height());
    }
}

// Connects, fetches the control file, compares versions and describes the result on the second
// page. The caption it gives ControlButton is also the signal ControlButtonClick acts on.
void TWUWIZ::StartButtonClick(TObject*)
{
    if (!FNetUpdate)
        return;
    Screen->SetCursor(crHourGlass);
    StartButton->SetEnabled(false);
    ControlButton->SetEnabled(false);
    ViewinNotepad1->SetCaption(WhatsNewPopupText);
    ViewinNotepad2->SetCaption(LicensePopupText);
    if (FNetUpdate->StartConnection() != 0) {
        Screen->SetCursor(crDefault);
        UpdateDone();
        StartButton->SetEnabled(true);
        return;
    }
    Screen->SetCursor(crDefault);
    if (FNetUpdate->UpdateType() == ftpUpdate)
        FNetUpdate->FTPConnect();
    // From here on Error does not open its own message box; the wizard's pages tell the user
    // instead.
    FNetUpdate->SetUpdateUpdate(wuuSilent);
    if (FNetUpdate->GetControlFile() != 0) {
        PageControl1->SetActivePage(TabSheet2);
        VersionInfoLabel->SetCaption(CannotConnectText + u'\r' + NoUpdateOnServerText);
        ControlButton->SetCaption(ExitButtonText);
    } else {
        StartButton->SetEnabled(true);
        PageControl1->SetActivePage(TabSheet2);
        ControlButton->SetEnabled(true);
        // The code says how a new version was recognised, and so what can be shown: 6 has dates,
        // 11 has version texts, 8, 9, 10 and 12 get a general sentence, and 7 means nothing new.
        const int r = FNetUpdate->DoVersionCheck();
        QString text;
        switch (r) {
        case 6: {
            // 1 January 1980 counts as "no current date", and the line for the current version is
            // then left empty.
            const TDateTime current = FNetUpdate->CurVersionDate();
            const QString currentLine =
                current != EncodeDate(1980, 1, 1) ? CurrentVersionText + QStringLiteral(" : ") + DateToStr(current) : QString();
            const TDateTime next = FNetUpdate->NewVersionDate();
            QString nextText = DateToStr(next);
            // A TDateTime holds days in its whole part and the time in its fraction, so 0.5 is
            // noon. The time is added only when the fraction is not zero; a plain date shows no
            // "00:00".
            if (next != std::floor(next))
                nextText += u' ' + TimeToStr(next);
            text = NewVersionFoundText + QStringLiteral(" :") + u'\r' + currentLine + u'\r' + NewVersionText +
                   QStringLiteral(" : ") + nextText + u'\r' + u'\r' + FNetUpdate->UpdateDescription();
            break;
        }
        case 7: text = NoNewVersionAvailText; break;
        case 11:
            text = NewVersionFoundText + QStringLiteral(" :") + u'\r' + CurrentVersionText + QStringLiteral(" : ") +
                   FNetUpdate->CurVersionInfo() + u'\r' + NewVersionText + QStringLiteral(" : ") +
                   FNetUpdate->NewVersionInfo() + u'\r' + u'\r' + FNetUpdate->UpdateDescription();
            break;
        case 8:
        case 9:
        case 10:
        case 12: text = NewVersionAvailText; break;
        default: break;
        }
        VersionInfoLabel->SetWidth(300);
        VersionInfoLabel->SetCaption(text);
        // Only 7 turns the button into Exit; any other result offers the update.
        ControlButton->SetCaption(r == 7 ? ExitButtonText : GetUpdateButtonText);
    }
    FitButton(ControlButton);
    // Enabled after a failed control file too, so that the Exit button works.
    ControlButton->SetEnabled(true);
    ControlButton->SetFocus();
    if (FAutoRun) {
        AutoPause();
        ControlButtonClick(ControlButton);
    }
}

// The caption decides: Exit ends the wizard, anything else goes on. Afterwards the first stage
// with something to show gets its page: what's-new, then licence, then files. The button is
// disabled first, so a second click cannot start the same stage again.
void TWUWIZ::ControlButtonClick(TObject*)
{
    ControlButton->SetEnabled(false);
    if (ControlButton->Caption() == ExitButtonText || !FNetUpdate) {
        UpdateDone();
        return;
    }
    if (FNetUpdate->HandleActions() != 0) {
        UpdateDone();
        return;
    }
    if (std::unique_ptr<TMemoryStream> stream = FNetUpdate->GetWhatsNewStream(); stream && stream->Size() > 0) {
        stream->SetSize(std::min(stream->Size(), MaxShownBytes));
        const bool rtf = TNetUpdate::StreamIsRTF(stream.get());
        // A handler that changes res from 1 skips the what's-new page. RTF raises no event and is
        // therefore shown whenever it exists.
        int res = 1;
        if (!rtf) {
            TStringList lines;
            lines.LoadFromStream(*stream);
            if (FNetUpdate->OnDownloadedWhatsNew)
                FNetUpdate->OnDownloadedWhatsNew(FNetUpdate, &lines, res);
            // The page shows the lines as the handler left them.
            RewriteStream(*stream, lines);
        }
        if (res == 1) {
            WhatsNewRichEdit->SetVisible(rtf);
            WhatsNewMemo->SetVisible(!rtf);
            stream->SetPosition(0);
            if (rtf)
                WhatsNewRichEdit->LoadDocument(stream->Bytes());
            else
                WhatsNewMemo->Lines()->LoadFromStream(*stream);
            // An automatic run goes through the remaining stages from inside this call, so the
            // text is freed before that.
            stream.reset();
            PageControl1->SetActivePage(TabSheet3);
            NewButton->SetEnabled(true);
            NewButton->SetFocus();
            if (FAutoRun) {
                AutoPause();
                NewButtonClick(NewButton);
            }
            // The page's own button takes over from here; falling through would fetch the licence
            // and the files a second time.
            return;
        }
    }
    // The event is raised for a licence reached directly, but not for one that follows the
    // what's-new page.
    if (ShowLicence(true))
        return;
    // The engine's list has to be complete before FillFileList copies it into the list box.
    FNetUpdate->GetFileDetails();
    FNetUpdate->ProcessFileDetails();
    FillFileList(TFileChecks::Checked, TDescriptions::WithFallback);
    if (CheckFileCount())
        ShowFilesOrDownload();
}

// Returns true when the licence page has been opened; the caller must then stop, as
// EULAButtonClick continues the run. A missing or empty licence returns false and leaves the page
// as it was.
bool TWUWIZ::ShowLicence(bool raiseEvent)
{
    std::unique_ptr<TMemoryStream> stream = FNetUpdate->GetEULAStream();
    if (!stream || stream->Size() == 0)
        return false;
    stream->SetSize(std::min(stream->Size(), MaxShownBytes));
    if (TNetUpdate::StreamIsRTF(stream.get())) {
        EULAMemo->SetVisible(false);
        EULARichEdit->SetVisible(true);
        EULARichEdit->LoadDocument(stream->Bytes());
    } else {
        TStringList lines;
        lines.LoadFromStream(*stream);
        int res = 4;
        if (raiseEvent && FNetUpdate->OnDownloadedEULA)
            FNetUpdate->OnDownloadedEULA(FNetUpdate, &lines, res);
        RewriteStream(*stream, lines);
        EULAMemo->Lines()->LoadFromStream(*stream);
    }
    stream.reset();
    PageControl1->SetActivePage(TabSheet4);
    if (FAutoRun) {
        EULAButton->SetEnabled(true);
        EULAButton->SetCaption(NextButtonText);
        FitButton(EULAButton);
        AutoPause();
        EULAButtonClick(EULAButton);
    }
    return true;
}

// Fills the list box from the engine's files. Hidden files get no row, so rows and file indexes
// can differ: with file 1 of 0 to 2 hidden, rows 0 and 1 carry the indexes 0 and 2.
// FilesButtonClick finds its way back through that stored index.
void TWUWIZ::FillFileList(TFileChecks checks, TDescriptions descriptions)
{
    TFileList* files = FNetUpdate->FileList();
    for (int i = 0; i < files->Count(); ++i) {
        const TFileDescription* file = files->Items(i);
        if (file->Hidden())
            continue;
        QString text = file->Description();
        // Only the direct way from ControlButtonClick asks for this fallback; the other pages list
        // an empty description as it is.
        if (text.isEmpty() && descriptions == TDescriptions::WithFallback)
            text = QStringLiteral("Application");
        const int item = CheckListBox1->Items()->AddObject(text, IndexObject(i));
        CheckListBox1->SetChecked(item, checks == TFileChecks::Checked || file->Preselect());
        // The user cannot change the tick of a mandatory file.
        if (file->Mandatory())
            CheckListBox1->SetItemEnabled(item, false);
    }
}

// An empty list box means that each file is hidden; there is nothing to choose then, and the
// download starts at once.
void TWUWIZ::ShowFilesOrDownload()
{
    if (CheckListBox1->Count() > 0) {
        PageControl1->SetActivePage(TabSheet5);
        FilesButton->SetEnabled(true);
        FilesButton->SetFocus();
        if (FAutoRun) {
            AutoPause();
            FilesButtonClick(FilesButton);
        }
    } else {
        DownloadFiles();
    }
}

// Continues after the what's-new page, by way of the licence if there is one.
void TWUWIZ::NewButtonClick(TObject*)
{
    if (!FNetUpdate || ShowLicence(false))
        return;
    FNetUpdate->GetFileDetails();
    FNetUpdate->ProcessFileDetails();
    FillFileList(TFileChecks::Checked, TDescriptions::AsListed);
    if (CheckFileCount())
        ShowFilesOrDownload();
}

// Only enables and names the button; EULAButtonClick reads the radio buttons again instead of the
// caption.
void TWUWIZ::RAcceptClick(TObject*)
{
    if (RAccept->Checked()) {
        EULAButton->SetEnabled(true);
        EULAButton->SetCaption(NextButtonText);
    } else if (RNoAccept->Checked()) {
        EULAButton->SetEnabled(true);
        EULAButton->SetCaption(ExitButtonText);
    }
    FitButton(EULAButton);
}

void TWUWIZ::EULAButtonClick(TObject*)
{
    if (!FNetUpdate)
        return;
    if (RAccept->Checked()) {
        FNetUpdate->GetFileDetails();
        FNetUpdate->ProcessFileDetails();
        // After a licence the ticks follow each file's own Preselect, while the other two ways
        // tick every row.
        FillFileList(TFileChecks::Preselected, TDescriptions::AsListed);
        ShowFilesOrDownload();
    } else if (RNoAccept->Checked()) {
        UpdateDone();
    }
}

// Carries the ticks over into the engine's list and removes what was not ticked. All files are
// selected first, so hidden ones, which have no row to untick, stay in the download.
void TWUWIZ::FilesButtonClick(TObject*)
{
    if (!FNetUpdate)
        return;
    TFileList* files = FNetUpdate->FileList();
    for (int i = 0; i < files->Count(); ++i)
        files->Items(i)->SetSelected(true);
    for (int item = 0; item < CheckListBox1->Count(); ++item) {
        if (CheckListBox1->Checked(item))
            continue;
        const int index = ObjectIndex(CheckListBox1->Items()->Objects(item));
        // Guards against a stored index that no longer fits the list.
        if (index >= 0 && index < files->Count())
            files->Items(index)->SetSelected(false);
    }
    // Runs backwards because Delete moves the later files down: going forwards, removing file 1
    // would put file 2 in its place and skip it.
    for (int i = files->Count() - 1; i >= 0; --i)
        if (!files->Items(i)->Selected())
            files->Delete(i);
    if (CheckFileCount())
        DownloadFiles();
}

// A false result means that the user has been told and the wizard is closing, so callers just
// return. A missing engine counts as an empty list.
bool TWUWIZ::CheckFileCount()
{
    if (FNetUpdate && FNetUpdate->FileList()->Count() > 0)
        return true;
    ShowMessage(NoFilesFoundText);
    UpdateDone();
    return false;
}

// Reuses the completed page for an update that needs no restart; RestartButtonClick then only
// closes the window.
void TWUWIZ::ShowCompletedAsExit()
{
    PageControl1->SetActivePage(TabSheet7);
    RestartButton->SetCaption(ExitButtonText);
    FitButton(RestartButton);
    Label8->SetCaption(QString());
    RestartButton->SetEnabled(true);
    RestartButton->SetFocus();
}

// The download runs inside this call on the UI thread, so the window reacts only while
// NetUpdateFileProgress pumps messages. Failure and cancel end in UpdateDone, success on the
// completed page or in a restart.
void TWUWIZ::DownloadFiles()
{
    FileLabel->SetCaption(QString());
    FileProgress->SetPosition(0);
    TotalProgress->SetPosition(0);
    PageControl1->SetActivePage(TabSheet6);
    // An automatic run cannot be cancelled here, and a disabled button is not given the focus.
    CancelButton->SetEnabled(!FAutoRun);
    if (!FAutoRun)
        CancelButton->SetFocus();
    Screen->SetCursor(crHourGlass);
    if (FNetUpdate->GetFileUpdates() == -1) {
        Screen->SetCursor(crDefault);
        // Treats a failed download as a cancelled one, so both leave through the Cancelled test
        // below.
        FNetUpdate->Cancel();
        ShowMessage(FailedDownloadText);
    }
    FNetUpdate->UpdateActions();
    Screen->SetCursor(crDefault);
    if (FNetUpdate->Cancelled()) {
        UpdateDone();
        return;
    }
    FNetUpdate->StopConnection();
    if (FNetUpdate->OnSuccess)
        FNetUpdate->OnSuccess(FNetUpdate);
    // Read after OnSuccess, so a change made by its handler still counts.
    const bool restart = FNetUpdate->AppNeedsRestart();
    if (restart) {
        if (!FNetUpdate->AppSilentRestart()) {
            PageControl1->SetActivePage(TabSheet7);
            RestartButton->SetEnabled(true);
            RestartButton->SetFocus();
        }
    } else {
        ShowCompletedAsExit();
    }
    // An automatic run, or a silent restart that is due, presses the button itself. The pause is
    // left out for a silent restart, which opened no page to look at.
    if (FAutoRun || (FNetUpdate->AppSilentRestart() && restart)) {
        if (!FNetUpdate->AppSilentRestart())
            AutoPause();
        RestartButtonClick(RestartButton);
    }
}

// The total bar adds the position in the current file to the files already finished: with a
// TotalSize of 1000, a CompletedSize of 300 and pos at 200 it stands at 500.
void TWUWIZ::NetUpdateFileProgress(TObject*, const QString& fileName, int pos, int size)
{
    FileLabel->SetCaption(ExtractFileName(fileName));
    FileProgress->SetMax(size);
    FileProgress->SetPosition(pos);
    if (FNetUpdate) {
        TotalProgress->SetMax(int(FNetUpdate->FileList()->TotalSize()));
        TotalProgress->SetPosition(pos + int(FNetUpdate->FileList()->CompletedSize()));
    }
    // Lets the window repaint and a click on Cancel arrive while the download is running.
    Application->ProcessMessages();
}

void TWUWIZ::NetUpdateCancel(TObject*, bool& cancel)
{
    // Answers the engine's question with the flag set by CancelButtonClick; the click itself does
    // not stop anything.
    cancel = FCancelled;
}

void TWUWIZ::CancelButtonClick(TObject*)
{
    FCancelled = true;
}

// Closes the window when no restart is due, otherwise restarts through the engine. Coming back
// with an empty RestartError needs no further step here.
void TWUWIZ::RestartButtonClick(TObject*)
{
    if (!FNetUpdate || !FNetUpdate->AppNeedsRestart()) {
        Close();
        return;
    }
    FNetUpdate->DoRestart();
    // A restart that left the program running says why on the page; when nothing is left to
    // apply, the button only closes the window.
    const QString error = FNetUpdate->RestartError();
    if (error.isEmpty())
        return;
    // A silent restart left the download page up: the completed page comes forward to say why.
    PageControl1->SetActivePage(TabSheet7);
    Label8->SetAutoSize(false);
    Label8->SetWordWrap(true);
    // The label fills the space down to 8 pixels above the button: 224 - 96 - 8 = 120 pixels high,
    // with word wrap for a long message.
    Label8->SetBounds(Label8->Left(), Label8->Top(), 313, RestartButton->Top() - Label8->Top() - 8);
    Label8->SetCaption(error);
    if (!FNetUpdate->AppNeedsRestart()) {
        RestartButton->SetCaption(ExitButtonText);
        FitButton(RestartButton);
    }
    RestartButton->SetEnabled(true);
    if (RestartButton->CanFocus())
        RestartButton->SetFocus();
}

// Stops the connection and closes the window. Close raises FormCloseQuery, which calls this method
// again; FDone makes that inner call skip Close, so the two do not call each other forever. The
// flag is cleared afterwards, so the window can be closed again later.
void TWUWIZ::UpdateDone()
{
    if (FNetUpdate)
        FNetUpdate->StopConnection();
    if (isVisible() && !FDone) {
        FDone = true;
        Close();
        FDone = false;
    }
}

void TWUWIZ::SaveAndOpen(TStrings* lines, const QString& fileName)
{
    if (!FNetUpdate)
        return;
    // No separator is added, so WinTempDir has to end in one. The file names are fixed, and
    // viewing a text again writes to the same file.
    const QString path = FNetUpdate->WinTempDir() + fileName;
    lines->SaveToFile(path);
    OpenURL(path);
}

void TWUWIZ::ViewinNotepad1Click(TObject*)
{
    // Saves the memo's lines, so the user sees the text with any changes made by the
    // OnDownloadedWhatsNew handler.
    SaveAndOpen(WhatsNewMemo->Lines(), QStringLiteral("whatsnew.txt"));
}

void TWUWIZ::ViewinNotepad2Click(TObject*)
{
    SaveAndOpen(EULAMemo->Lines(), QStringLiteral("eula.txt"));
}
