// The scan page (SCAN, progress, the coloured result pane) and the information page (the
// chip list editor, the schematic window and the web links).
#include "app/Unit1.h"

#include "app/frmSchematicU.h"
#include "link/textutil.h"
#include "platform/core/Timer.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/os/Shell.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodProgressBar.h"

namespace {

// Result pane colours (BGR values).
constexpr TColor ColorAzure = 0xFF8000;
// The low byte is red and the high byte is blue, the reverse of the usual RRGGBB notation.
constexpr TColor ColorRed = 0x0000FF;
constexpr TColor ColorMagenta = 0xFF00FF;
constexpr TColor ColorBlue = 0xFF0000;
constexpr TColor ColorGrey = 0x808080;
constexpr TColor ColorDarkGrey = 0x4A4A4A;
// Font colour of the chip list while it can be edited.
constexpr TColor ColorDarkBlue = 0xB75B00;

const QString CrLf = QStringLiteral("\r\n");

const QString ProductPage = QStringLiteral("https://www.kovix.pl/");
const QString VideoPage1 = QStringLiteral("https://www.youtube.com/results?search_query=kovix+wirelook+i2c+scanner");
const QString VideoPage2 = QStringLiteral("https://www.youtube.com/results?search_query=kovix+wirelook");

} // namespace

QString TForm1::ChipListFileName()
{
    return SettingsFilePath(QStringLiteral("i2c_table.txt"));
}

// Only clears the display and sends the request. The results arrive later as +START, +PROGRESS,
// +FOUND and +STOP lines through ParseDeviceReply.
void TForm1::btnScanClick(TObject*)
{
    FoundCount = 0;
    // ShowScanProgress uses the reported address itself as the bar position, so the maximum is an
    // address and not a step count.
    ProgBar->SetMax(254);
    Memo1->Clear();
    SetPanelText(1, QStringLiteral("scanning..."));
    SendRequest(QStringLiteral("AT+SCAN"));
}

// Puts an empty selection at the end, so that SetSelText inserts there instead of replacing text.
// Callers may go on with further SetSelText calls, which continue the same line.
void TForm1::AppendResult(TColor color, const QString& text)
{
    Memo1->SetSelStart(Memo1->GetTextLen());
    Memo1->SetSelLength(0);
    // Clears the bold left by an earlier insertion, such as the device count in ShowScanStop.
    Memo1->SelAttributes()->SetStyle(0);
    Memo1->SelAttributes()->SetColor(color);
    Memo1->SetSelText(text);
}

void TForm1::ScrollToEnd(TRichEdit* editor)
{
    editor->SetSelStart(editor->GetTextLen());
    const bool hideSelection = editor->HideSelection();
    // A rich edit that hides its selection does not scroll to the caret while it lacks the focus,
    // so hiding is switched off for the message and then put back.
    editor->SetHideSelection(false);
    editor->Perform(EM_SCROLLCARET, 0, 0);
    editor->SetHideSelection(hideSelection);
}

// Each list entry reads "addresses:description", and the first entry whose address part contains
// hex2 wins. With "A0,A2:EEPROM", "A0" gives "EEPROM"; no match gives an empty text. The
// comparison is case-sensitive, so the list must write its hex digits as IntToHex does.
QString TForm1::LookupChipName(const QString& hex2) const
{
    for (int i = 0; i < i2cPartsList->Count(); ++i) {
        QString rest = i2cPartsList->Strings(i);
        const QString addresses = CutToken(rest, QStringLiteral(":"));
        if (addresses.contains(hex2))
            return rest;
    }
    return QString();
}

void TForm1::ShowScanStart()
{
    // Auto read is ended first, so that Timer2 does not go on sending AT+READ requests during the
    // scan.
    Timer2->SetEnabled(false);
    cbxAutoRead->SetChecked(false);
    FoundCount = 0;
    Memo1->Clear();
    FoundAddrList->Clear();
    // The flag is cleared on use, so the "start from uC" line appears once per banner.
    if (BannerSeen) {
        BannerSeen = false;
        SetPanelText(1, QStringLiteral("scanning..."));
        AppendResult(ColorGrey, QStringLiteral("start from uC...") + CrLf);
    }
}

void TForm1::ShowScanProgress(const QString& field)
{
    // The field is decimal: "160" shows as 0xA0. Text that is not a number counts as 0.
    const int address = StrToIntDef(field, 0);
    Label2->SetCaption(QStringLiteral("0x") + IntToHex(address, 2));
    ProgBar->SetPosition(address);
}

// Adds one result line made of differently coloured pieces. The address arrives in decimal, in the
// 8-bit form that includes the read/write bit.
void TForm1::ShowFoundDevice(const QString& address, const QString& count)
{
    const int value = StrToIntDef(address, 0);
    const QString hex2 = IntToHex(value, 2);
    // The 8-bit form is stored whatever CheckBox2 says, because the terminal page sends the chosen
    // entry to the board unchanged.
    FoundAddrList->Add(hex2);
    const QString description = LookupChipName(hex2);
    // The count is the board's own running number, not a tally kept here; ShowScanStop prints the
    // last one.
    FoundCount = StrToIntDef(count, 0);
    SetPanelText(1, QStringLiteral("detected [ ") + count + QStringLiteral(" ]"));

    AppendResult(ColorAzure, QStringLiteral("Addr: "));
    TTextAttributes* attributes = Memo1->SelAttributes();
    attributes->SetSize(12);
    if (CheckBox2->Checked()) {
        attributes->SetStyle(FontStyleBit(fsBold));
        attributes->SetColor(ColorMagenta);
        // Halving drops the read/write bit to give the 7-bit address: 160 (0xA0) becomes 80
        // (0x50).
        Memo1->SetSelText(QStringLiteral("0x") + IntToHex(value / 2, 2));
    } else {
        attributes->SetStyle(0);
        attributes->SetColor(ColorRed);
        Memo1->SetSelText(QStringLiteral("0x") + hex2);
    }
    // AppendResult resets style and colour but not the size, so the size has to be put back here.
    attributes->SetSize(10);
    attributes->SetStyle(0);
    attributes->SetColor(ColorBlue);
    Memo1->SetSelText(QStringLiteral(" = [") + description + QStringLiteral("]") + CrLf);
}

namespace {

// Fills an address box with the found addresses, keeping its text's item selected.
void FillAddressBox(TComboBox* box, const TStringList& addresses)
{
    // Read before the items are replaced, since that can change the box's text.
    const QString current = box->Text();
    box->Items()->Assign(addresses);
    const int index = addresses.IndexOf(current);
    // Falls back to the first address when the earlier one was not found again, and to -1, no
    // selection, when the list is empty.
    box->SetItemIndex(index >= 0 ? index : (addresses.Count() > 0 ? 0 : -1));
}

} // namespace

// Only now do the address boxes of the terminal page receive the addresses gathered since +START.
void TForm1::ShowScanStop()
{
    FillAddressBox(cbxReadAdr, *FoundAddrList);
    FillAddressBox(cbxWriteAdr, *FoundAddrList);
    AppendResult(ColorDarkGrey, QStringLiteral("Number of detected devices: "));
    Memo1->SelAttributes()->SetStyle(FontStyleBit(fsBold));
    Memo1->SelAttributes()->SetColor(ColorBlue);
    Memo1->SetSelText(IntToStr(FoundCount) + CrLf);
}

namespace {

void MakeChipListReadOnly(TRichEdit* editor)
{
    editor->SetReadOnly(true);
    editor->Font()->SetColor(clGray);
}

} // namespace

// The editor's read-only state is the mode itself. Locking it again neither saves nor undoes the
// edits: they stay in Memo2, and lookups use the old list until it is saved.
void TForm1::BitBtn2Click(TObject*)
{
    if (Memo2->ReadOnly()) {
        Memo2->SetReadOnly(false);
        Memo2->Font()->SetColor(ColorDarkBlue);
        ScrollToEnd(Memo2);
        Memo2->SetFocus();
    } else {
        MakeChipListReadOnly(Memo2);
    }
}

void TForm1::btnI2CListSaveClick(TObject*)
{
    Memo4->SetText(Memo2->Text());
    // The file is written before the list in use is replaced, so an exception here leaves the
    // lookups unchanged and the editor open.
    Memo4->Lines()->SaveToFile(ChipListFileName(), TEncoding::ANSI);
    // LookupChipName reads this list, so saved edits apply from the next found device on.
    i2cPartsList->Assign(*Memo2->Lines());
    MakeChipListReadOnly(Memo2);
}

// Changing the page ends editing, but unsaved text stays in Memo2.
void TForm1::PageControl1Change(TObject*)
{
    MakeChipListReadOnly(Memo2);
}

void TForm1::VodGlassButton3Click(TObject*)
{
    if (frmSchematic)
        frmSchematic->ShowModal();
}

void TForm1::VodGlassButton4Click(TObject*)
{
    ShellOpen(ProductPage);
}

void TForm1::VodGlassButton5Click(TObject*)
{
    ShellOpen(VideoPage1);
    ShellOpen(VideoPage2);
}

void TForm1::lbWebClick(TObject*)
{
    ShellOpen(ProductPage);
}

void TForm1::lbWebMouseEnter(TObject*)
{
    lbWeb->Font()->SetColor(0xFFFF00);
    lbWeb->Font()->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
}

// Undoes both hover changes, the colour and the bold underline.
void TForm1::lbWebMouseLeave(TObject*)
{
    lbWeb->Font()->SetColor(0x808080);
    lbWeb->Font()->SetStyle(0);
}
