// The main window's form resource: every component and control with its stored properties
// and handlers, in resource order.
#include "app/Unit1.h"

#include "app/FormBuilder.h"
#include "app/QvFormSR.h"
#include "app/frmSchematicU.h"
#include "link/QvComPort.h"
#include "link/QvUDPS.h"
#include "platform/core/Timer.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "programmers/QvAvrDude.h"
#include "programmers/QvBootLoad.h"
#include "programmers/QvFT232a.h"
#include "programmers/StoredItems.h"
#include "programmers/mxStorage.h"
#include "programmers/qv_usb_detector.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenus.h"
#include "ui/controls/VodProgressBar.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"
#include "update/WUpdate.h"
#include "update/WUpdateLanguagesU.h"
#include "update/WUpdateWiz.h"
#include "update/WuWizForm.h"

#include <QPainter>
#include <QRect>

#include <QtGlobal>

namespace {

// The page control takes the top 400 pixels and the status bar the bottom 25, which leaves 450 -
// 400 - 25 = 25 for the strip with the web link and version. Changing the height means moving that
// strip by hand, because its labels sit at a fixed top of 404.
constexpr int FormWidth = 456;
constexpr int FormHeight = 450;
// Colour values hold blue in the high byte and red in the low one, the reverse of web notation.
// 0xFFD8B0 is blue FF, green D8, red B0, a light blue, and 0x800000 below is dark blue, not dark
// red.
constexpr TColor BarColor = 0xFFD8B0;
constexpr TColor LampNavy = 0x800000;
constexpr TColor ComBoxBlue = 0xFF0000;

// The glass buttons' tints and glows. The glows follow the buttons' order on their pages:
// the first button of a row glows light yellow, the second yellow, the third pink.
constexpr TColor ScanTint = 0xFFD8B0;
constexpr TColor WriteTint = 0x00FF80;
constexpr TColor ReadTint = 0xFFAEFF;
constexpr TColor SchematicTint = 0xFFFF80;
constexpr TColor WebsiteTint = 0x80FF80;
constexpr TColor VideoTint = 0x80FFFF;
constexpr TColor FirstGlow = 0x80FFFF;
constexpr TColor SecondGlow = clYellow;
constexpr TColor ThirdGlow = 0xFF80FF;

// Binds a handler of the form to an event.
template <class Method>
auto Handler(TForm1* form, Method method)
{
    // The generic lambda forwards whatever arguments the event passes, so one helper serves events
    // with different signatures, and a mismatch shows up as a compile error where the handler is
    // assigned. It keeps a bare pointer to the form, so an event must not fire after the form is
    // gone.
    return [form, method](auto&&... args) { (form->*method)(std::forward<decltype(args)>(args)...); };
}

// A glass button of the window: its tint and glow over white shine and outer outline and a
// black inner outline.
TVodGlassButton* GlassButton(TFormBuilder& b, const QString& name, TWinControl* parent, QRect bounds,
                             const QString& caption, TColor tint, TColor glow)
{
    // The QRect is only a carrier for left, top, width and height. Built from those four numbers,
    // its width() and height() give the same values back, so QRect(8, 8, 100, 38) yields a button
    // of 100 by 38.
    TVodGlassButton* button =
        b.Place<TVodGlassButton>(name, parent, bounds.left(), bounds.top(), bounds.width(), bounds.height());
    button->SetCaption(caption);
    button->SetBackColor(tint);
    button->SetGlowColor(glow);
    button->SetShineColor(clWhite);
    button->SetOuterBorderColor(clWhite);
    button->SetInnerBorderColor(clBlack);
    return button;
}

TLabel* Caption(TFormBuilder& b, const QString& name, TWinControl* parent, int left, int top, const QString& text)
{
    // The 10 by 14 size is only a starting size, as a label fits itself to its text unless
    // auto-size is switched off. Labels that need a fixed box, such as lbVer and LabelLcdRw,
    // switch it off and set their own size.
    TLabel* label = b.Place<TLabel>(name, parent, left, top, 10, 14);
    label->SetCaption(text);
    return label;
}

void BuildScanPage(TForm1* f, TFormBuilder& b)
{
    // The tab sheet has to exist already: BuildForm1 creates all five sheets before it calls the
    // first page builder. Positions below are relative to the sheet, not to the window.
    TTabSheet* page = f->TabSheet1;
    f->btnScan = GlassButton(b, QStringLiteral("btnScan"), page, QRect(8, 8, 100, 38), QStringLiteral("SCAN"),
                             ScanTint, FirstGlow);
    // The button starts disabled, so nothing can be scanned until other code enables it.
    f->btnScan->SetEnabled(false);
    f->btnScan->OnClick = Handler(f, &TForm1::btnScanClick);

    f->Label1 = Caption(b, QStringLiteral("Label1"), page, 120, 8, QStringLiteral("checked addr:"));
    f->Label2 = Caption(b, QStringLiteral("Label2"), page, 210, 8, QStringLiteral("0x00"));
    f->ProgBar = b.Place<TVodProgressBar>(QStringLiteral("ProgBar"), page, 120, 28, 316, 18);
    // The bar is full at 254, not at 100, so code that moves it has to count on that scale rather
    // than in percent. Half way is position 127.
    f->ProgBar->SetMax(254);
    f->ProgBar->SetPosition(0);
    f->ProgBar->SetStacked(true);
    f->ProgBar->SetShowGradient(false);
    SetBarLevelColors(f->ProgBar, BarColor);

    f->Memo1 = b.Place<TRichEdit>(QStringLiteral("Memo1"), page, 8, 54, 428, 276);
    f->Memo1->SetReadOnly(true);
    f->Memo1->Font()->SetName(QStringLiteral("Consolas"));
    f->Memo1->Font()->SetSize(9);
    f->Memo1->SetScrollBars(ssVertical);

    f->CheckBox2 = b.Place<TCheckBox>(QStringLiteral("CheckBox2"), page, 8, 338, 428, 20);
    f->CheckBox2->SetCaption(QStringLiteral("Show I2C addresses as 7 bit (arduino style)"));
}

TEdit* Edit(TFormBuilder& b, const QString& name, TWinControl* parent, int left, int top, int width,
            const QString& text = QString())
{
    // The height is fixed at 22, so callers choose only position and width. With no text argument
    // the field starts empty, as edHEX and edDEC do.
    TEdit* edit = b.Place<TEdit>(name, parent, left, top, width, 22);
    edit->SetText(text);
    return edit;
}

TComboBox* AddressBox(TFormBuilder& b, const QString& name, TWinControl* parent, int top)
{
    // Left and width are fixed because both address boxes sit in the same column of their groups,
    // just right of the "0x" label at 100. The box takes two characters without that prefix, so
    // the largest hex entry is FF, and letters turn to capitals.
    TComboBox* box = b.Place<TComboBox>(name, parent, 120, top, 56, 24);
    box->SetCharCase(ecUpperCase);
    box->SetMaxLength(2);
    return box;
}

TVodMaskEdit* BinaryEdit(TFormBuilder& b, const QString& name, TWinControl* parent, int left, int top, int width)
{
    TVodMaskEdit* edit = b.Place<TVodMaskEdit>(name, parent, left, top, width, 22);
    // The mask has three parts: the pattern, a 1 that keeps literal characters in the text, and
    // the blank character. The space between the two groups of four is therefore part of the text,
    // and code that reads the bits has to allow for it.
    edit->SetEditMask(QStringLiteral("0000 0000;1;_"));
    // Four digits, one space and four digits make 9 characters, the same length as the mask's
    // pattern and the starting text.
    edit->SetMaxLength(9);
    edit->Font()->SetName(QStringLiteral("Courier New"));
    // A negative height gives the character size in pixels, while SetSize elsewhere takes points.
    // At 96 dots per inch, 16 pixels equal 12 points.
    edit->Font()->SetHeight(-16);
    edit->SetDefaultHandling(true);
    edit->SetSelectFirstChar(true);
    edit->SetFlat(false);
    edit->SetText(QStringLiteral("0000 0000"));
    return edit;
}

void BuildTerminalPage(TForm1* f, TFormBuilder& b)
{
    TTabSheet* page = f->TabSheet3;
    // Write group.
    TGroupBox* out = f->GroupBoxOut = b.Place<TGroupBox>(QStringLiteral("GroupBoxOut"), page, 4, 4, 216, 356);
    out->SetCaption(QStringLiteral(" data OUT "));
    f->Label3 = Caption(b, QStringLiteral("Label3"), out, 10, 26, QStringLiteral("I2C Addr:"));
    Caption(b, QStringLiteral("LabelOut0x"), out, 100, 26, QStringLiteral("0x"));
    f->cbxWriteAdr = AddressBox(b, QStringLiteral("cbxWriteAdr"), out, 22);
    Caption(b, QStringLiteral("LabelOutReg"), out, 10, 58, QStringLiteral("REG Addr (dec):"));
    f->edWriteRegCNT = Edit(b, QStringLiteral("edWriteRegCNT"), out, 120, 54, 56, QStringLiteral("0"));

    // All four radio buttons get the same parent, and that is what makes them exclude one another.
    // Placing one in another container would split the group and allow two formats to be chosen at
    // once.
    auto radio = [&](const QString& name, const QString& caption, int top) {
        TRadioButton* button = b.Place<TRadioButton>(name, out, 10, top, 60, 20);
        button->SetCaption(caption);
        return button;
    };
    f->rbHEX = radio(QStringLiteral("rbHEX"), QStringLiteral("HEX"), 92);
    f->edHEX = Edit(b, QStringLiteral("edHEX"), out, 74, 91, 130);
    f->edHEX->SetCharCase(ecUpperCase);
    f->rbDEC = radio(QStringLiteral("rbDEC"), QStringLiteral("DEC"), 122);
    f->edDEC = Edit(b, QStringLiteral("edDEC"), out, 74, 121, 130);
    f->edDEC->SetCharCase(ecUpperCase);
    f->rbBIN = radio(QStringLiteral("rbBIN"), QStringLiteral("BIN"), 152);
    f->edBIN = BinaryEdit(b, QStringLiteral("edBIN"), out, 74, 151, 130);
    f->rbBCD = radio(QStringLiteral("rbBCD"), QStringLiteral("BCD"), 182);
    // A BCD byte is entered as two separate fields, one for each half, unlike the other formats
    // with their single field.
    f->edBCD_HI = Edit(b, QStringLiteral("edBCD_HI"), out, 74, 181, 40);
    f->edBCD_LO = Edit(b, QStringLiteral("edBCD_LO"), out, 120, 181, 40);
    // One format is chosen from the start, so code that looks for the checked button finds one
    // even before the user has clicked any.
    f->rbHEX->SetChecked(true);

    f->VodGlassButton1 = GlassButton(b, QStringLiteral("VodGlassButton1"), out, QRect(10, 226, 194, 38),
                                     QStringLiteral("WRITE"), WriteTint, SecondGlow);
    f->VodGlassButton1->OnClick = Handler(f, &TForm1::VodGlassButton1Click);

    // Read group.
    TGroupBox* in = f->GroupBoxIn = b.Place<TGroupBox>(QStringLiteral("GroupBoxIn"), page, 228, 4, 216, 356);
    in->SetCaption(QStringLiteral(" data IN "));
    Caption(b, QStringLiteral("LabelInAddr"), in, 10, 26, QStringLiteral("I2C Addr:"));
    Caption(b, QStringLiteral("LabelIn0x"), in, 100, 26, QStringLiteral("0x"));
    f->cbxReadAdr = AddressBox(b, QStringLiteral("cbxReadAdr"), in, 22);
    Caption(b, QStringLiteral("LabelInReg"), in, 10, 58, QStringLiteral("REG Addr (dec):"));
    // The starting values, register 0 here and a count of 1 below, give a complete read request
    // except for the device address, which the user still has to supply.
    f->edReadReg_ADR = Edit(b, QStringLiteral("edReadReg_ADR"), in, 120, 54, 56, QStringLiteral("0"));
    Caption(b, QStringLiteral("LabelInCount"), in, 10, 88, QStringLiteral("REGs count:"));
    f->edReadRegCNT = Edit(b, QStringLiteral("edReadRegCNT"), in, 120, 84, 56, QStringLiteral("1"));

    f->VodGlassButton2 = GlassButton(b, QStringLiteral("VodGlassButton2"), in, QRect(10, 116, 194, 38),
                                     QStringLiteral("READ"), ReadTint, ThirdGlow);
    f->VodGlassButton2->OnClick = Handler(f, &TForm1::VodGlassButton2Click);
    f->cbxAutoRead = b.Place<TCheckBox>(QStringLiteral("cbxAutoRead"), in, 10, 162, 194, 20);
    // The 250 ms is plain caption text. Nothing here ties it to a timer's interval, so whoever
    // changes the reading rate has to change the caption too.
    f->cbxAutoRead->SetCaption(QStringLiteral("Auto read 250ms"));
    f->cbxAutoRead->OnClick = Handler(f, &TForm1::cbxAutoReadClick);

    Caption(b, QStringLiteral("LabelDEC"), in, 10, 196, QStringLiteral("DEC"));
    f->edReadDEC = Edit(b, QStringLiteral("edReadDEC"), in, 54, 192, 150);
    Caption(b, QStringLiteral("LabelHEX"), in, 10, 226, QStringLiteral("HEX"));
    f->edReadHEX = Edit(b, QStringLiteral("edReadHEX"), in, 54, 222, 150);
    Caption(b, QStringLiteral("LabelBIN"), in, 10, 256, QStringLiteral("BIN"));
    f->edReadBIN = BinaryEdit(b, QStringLiteral("edReadBIN"), in, 54, 252, 150);
    // BinaryEdit makes an editable field, since the write group needs one. The read group shows a
    // result, so the field is locked after it is made.
    f->edReadBIN->SetReadOnly(true);
    Caption(b, QStringLiteral("LabelBCD"), in, 10, 286, QStringLiteral("BCD"));
    f->edReadBCD_HI = Edit(b, QStringLiteral("edReadBCD_HI"), in, 54, 282, 40);
    f->edReadBCD_LO = Edit(b, QStringLiteral("edReadBCD_LO"), in, 100, 282, 40);
}

TButton* Button(TFormBuilder& b, const QString& name, TWinControl* parent, int left, int top, int width,
                const QString& caption)
{
    TButton* button = b.Place<TButton>(name, parent, left, top, width, 26);
    button->SetCaption(caption);
    return button;
}

TBitBtn* BitButton(TFormBuilder& b, const QString& name, TWinControl* parent, int left, int top, int width,
                   const QString& caption)
{
    // Bit buttons are 28 pixels high against 26 for those from Button, so the two helpers cannot
    // be swapped without shifting a row by a pixel or two.
    TBitBtn* button = b.Place<TBitBtn>(name, parent, left, top, width, 28);
    button->SetCaption(caption);
    return button;
}

void BuildSettingsPage(TForm1* f, TFormBuilder& b)
{
    TTabSheet* page = f->TabSheet2;
    TGroupBox* com = f->GroupBoxCom = b.Place<TGroupBox>(QStringLiteral("GroupBoxCom"), page, 4, 4, 440, 60);
    com->SetCaption(QStringLiteral(" COM port "));
    f->ComboBox1 = b.Place<TComboBox>(QStringLiteral("ComboBox1"), com, 10, 24, 300, 26);
    f->ComboBox1->Font()->SetColor(ComBoxBlue);
    f->ComboBox1->Font()->SetStyle(FontStyleBit(fsBold));
    // No port names are added here. The event fires as the list opens, which gives the form a
    // chance to fill it at that moment instead of once at start-up.
    f->ComboBox1->OnDropDown = Handler(f, &TForm1::ComboBox1DropDown);
    f->BitBtn4 = BitButton(b, QStringLiteral("BitBtn4"), com, 320, 23, 110, QStringLiteral("Save"));
    f->BitBtn4->OnClick = Handler(f, &TForm1::BitBtn4Click);

    TGroupBox* wifi = f->GroupBoxWiFi = b.Place<TGroupBox>(QStringLiteral("GroupBoxWiFi"), page, 4, 68, 440, 88);
    wifi->SetCaption(QStringLiteral(" WiFi "));
    f->cbxUseKovixWIFI = b.Place<TCheckBox>(QStringLiteral("cbxUseKovixWIFI"), wifi, 10, 24, 136, 20);
    f->cbxUseKovixWIFI->SetCaption(QStringLiteral("Use KOVIX WiFi"));
    f->cbxUseKovixWIFI->OnClick = Handler(f, &TForm1::cbxUseKovixWIFIClick);
    f->Panel1 = b.Place<TPanel>(QStringLiteral("Panel1"), wifi, 152, 26, 16, 16);
    f->Panel1->SetBevelOuter(bvLowered);
    // This 16 by 16 panel carries no text and serves as a lamp: its colour is the information. It
    // starts in the dark colour.
    f->Panel1->SetColor(LampNavy);
    f->btnStartWIFI = Button(b, QStringLiteral("btnStartWIFI"), wifi, 180, 21, 100, QStringLiteral("START"));
    // START is off at first, matching the unticked WiFi box beside it, while "Get WIFI list" stays
    // usable from the beginning.
    f->btnStartWIFI->SetEnabled(false);
    f->btnStartWIFI->OnClick = Handler(f, &TForm1::btnStartWIFIClick);
    f->Button4 = Button(b, QStringLiteral("Button4"), wifi, 290, 21, 140, QStringLiteral("Get WIFI list"));
    f->Button4->OnClick = Handler(f, &TForm1::Button4Click);
    Caption(b, QStringLiteral("LabelRemoteIP"), wifi, 10, 58, QStringLiteral("Remote IP:"));
    // The form resource's default module address and port; FormCreate replaces them.
    f->edRemoteIP = Edit(b, QStringLiteral("edRemoteIP"), wifi, 90, 54, 130, QStringLiteral("192.168.4.1"));
    Caption(b, QStringLiteral("LabelRemotePort"), wifi, 232, 58, QStringLiteral("Remote Port:"));
    f->edRemotePort = Edit(b, QStringLiteral("edRemotePort"), wifi, 330, 54, 100, QStringLiteral("8899"));

    f->ListView1 = b.Place<TListView>(QStringLiteral("ListView1"), page, 4, 162, 440, 128);
    // Report style is what makes the column headings below visible. Row selection highlights the
    // whole line, so a double click acts on an entry and not on a single cell.
    f->ListView1->SetViewStyle(vsReport);
    f->ListView1->SetReadOnly(true);
    f->ListView1->SetRowSelect(true);
    // The widths add up to 130 + 60 + 160 + 70 = 420 of the list's 440 pixels. The remaining 20
    // leave room for the frame and a vertical scroll bar, so a wider column would bring in
    // horizontal scrolling.
    const std::pair<const char*, int> columns[] = {{"IP address", 130}, {"Port", 60}, {"Name", 160}, {"Baud", 70}};
    for (const auto& [title, width] : columns) {
        TListColumn* column = f->ListView1->Columns()->Add();
        column->SetCaption(QString::fromLatin1(title));
        column->SetWidth(width);
    }
    f->ListView1->OnDblClick = Handler(f, &TForm1::ListView1DblClick);

    TGroupBox* vusb = f->GroupBoxVUsb = b.Place<TGroupBox>(QStringLiteral("GroupBoxVUsb"), page, 4, 296, 440, 60);
    vusb->SetCaption(QStringLiteral(" V-USB "));
    f->cbxVUsb = b.Place<TCheckBox>(QStringLiteral("cbxVUsb"), vusb, 10, 26, 100, 20);
    f->cbxVUsb->SetCaption(QStringLiteral("USE"));
    f->Button1 = Button(b, QStringLiteral("Button1"), vusb, 320, 23, 110, QStringLiteral("Button1"));
    f->Button1->OnClick = Handler(f, &TForm1::Button1Click);
}

void BuildFirmwarePage(TForm1* f, TFormBuilder& b)
{
    TTabSheet* page = f->TabSheet4;
    // The menu is a non-visual component, so it is made without bounds. It comes first on this
    // page because the upload button further down is given a pointer to it.
    f->ppmComStart = b.Make<TVodPopupMenu>(QStringLiteral("ppmComStart"));
    // Builds one chip entry and appends it to the menu, so the order of the calls below is the
    // order the user sees. A further chip needs a field in the form, a click handler and one more
    // call here.
    auto item = [&](const QString& name, const QString& caption, void (TForm1::*handler)(TObject*)) {
        TMenuItem* menuItem = b.Make<TMenuItem>(name);
        menuItem->SetCaption(caption);
        // The chip picture of the form's image list; the window has no such list, so the
        // items show none.
        menuItem->SetImageIndex(0);
        menuItem->OnClick = Handler(f, handler);
        f->ppmComStart->Items()->Add(menuItem);
        return menuItem;
    };
    f->ATmega32A1 = item(QStringLiteral("ATmega32A1"), QStringLiteral("ATmega32(A)"), &TForm1::ATmega32A1Click);
    f->ATmega644PA1 = item(QStringLiteral("ATmega644PA1"), QStringLiteral("ATmega644P"), &TForm1::ATmega644PA1Click);
    f->ATmega1284P1 = item(QStringLiteral("ATmega1284P1"), QStringLiteral("ATmega1284P"), &TForm1::ATmega1284P1Click);

    f->btnUpload = b.Place<TVodGlowButton>(QStringLiteral("btnUpload"), page, 8, 8, 148, 32);
    // The caption repeats that of the first menu entry, so the button opens showing ATmega32(A).
    // The two texts are separate literals and have to be kept equal by hand.
    f->btnUpload->SetCaption(QStringLiteral("ATmega32(A)"));
    f->btnUpload->SetTag(0);
    // No glyph: the form carries no picture for the button.
    f->btnUpload->SetSpacing(4);
    f->btnUpload->SetShowDisabled(false);
    f->btnUpload->SetDropDownButton(true);
    f->btnUpload->SetDropDownMenu(f->ppmComStart);
    f->btnUpload->OnClick = Handler(f, &TForm1::btnUploadClick);

    Caption(b, QStringLiteral("LabelProgCount"), page, 170, 6, QStringLiteral("programmers count:"));
    f->lbProgCNT = Caption(b, QStringLiteral("lbProgCNT"), page, 300, 6, QStringLiteral("0"));
    f->ComboBox3 = b.Place<TComboBox>(QStringLiteral("ComboBox3"), page, 170, 22, 170, 24);
    // The drop-down list style allows only a choice from the list and no typing, unlike the COM
    // port box on the settings page, which keeps the default style.
    f->ComboBox3->SetStyle(csDropDownList);

    f->lbUploadStat1 = Caption(b, QStringLiteral("lbUploadStat1"), page, 8, 52, QStringLiteral("status"));
    f->pbarUpload = b.Place<TVodProgressBar>(QStringLiteral("pbarUpload"), page, 8, 70, 428, 18);
    f->pbarUpload->SetPosition(0);
    f->pbarUpload->SetStacked(true);
    f->pbarUpload->SetCompletionSmooth(true);
    SetBarLevelColors(f->pbarUpload, BarColor);
    // This follows SetBarLevelColors so that white is the value that stands, whatever end colour
    // the helper has set. Swapping the two calls could lose it.
    f->pbarUpload->SetLevel0ColorTo(clWhite);

    Caption(b, QStringLiteral("LabelLog"), page, 8, 96, QStringLiteral("LOG:"));
    f->Memo3 = b.Place<TMemo>(QStringLiteral("Memo3"), page, 8, 112, 256, 244);
    f->Memo3->SetReadOnly(true);
    f->Memo3->SetScrollBars(ssVertical);

    // The panel and its labels are kept only in locals or not at all, as this function sets
    // everything they show. A text that has to change at run time needs a field in the form, as
    // lbUploadStat1 has.
    TPanel* info = b.Place<TPanel>(QStringLiteral("PanelInstallInfo"), page, 272, 112, 164, 244);
    info->SetBevelOuter(bvLowered);
    info->SetColor(clWindow);
    TLabel* title = Caption(b, QStringLiteral("LabelInstallInfo"), info, 8, 8, QStringLiteral("Install INFO"));
    title->Font()->SetStyle(FontStyleBit(fsBold));
    // Placed directly rather than through Caption because it needs a real box: with auto-size off,
    // word wrap breaks the sentence inside 148 by 44 pixels instead of running past the panel's
    // edge.
    TLabel* rw = b.Place<TLabel>(QStringLiteral("LabelLcdRw"), info, 8, 36, 148, 44);
    rw->SetAutoSize(false);
    rw->SetWordWrap(true);
    rw->SetCaption(QStringLiteral("LCD pin RW must be connected to \u03BCC !"));
    rw->Font()->SetColor(clRed);
    Caption(b, QStringLiteral("LabelDisableLcd"), info, 8, 88, QStringLiteral("Disable LCD: PC2 = 0"));
    Caption(b, QStringLiteral("LabelFCpu"), info, 8, 112, QStringLiteral("F_CPU: 11,0592 MHz"));
}

void BuildInfoPage(TForm1* f, TFormBuilder& b)
{
    TTabSheet* page = f->Info;
    f->Label23 = Caption(b, QStringLiteral("Label23"), page, 8, 6, QStringLiteral("I2C addresses - chip list"));
    f->Memo2 = b.Place<TRichEdit>(QStringLiteral("Memo2"), page, 8, 24, 296, 298);
    f->Memo2->SetReadOnly(true);
    f->Memo2->Font()->SetName(QStringLiteral("Courier New"));
    f->Memo2->Font()->SetSize(10);
    f->Memo2->Font()->SetColor(clGray);
    f->Memo2->SetScrollBars(ssVertical);
    f->BitBtn2 = BitButton(b, QStringLiteral("BitBtn2"), page, 8, 328, 96, QStringLiteral("Edit"));
    f->BitBtn2->OnClick = Handler(f, &TForm1::BitBtn2Click);
    f->btnI2CListSave = BitButton(b, QStringLiteral("btnI2CListSave"), page, 110, 328, 96, QStringLiteral("Save"));
    f->btnI2CListSave->OnClick = Handler(f, &TForm1::btnI2CListSaveClick);
    f->Memo4 = b.Place<TMemo>(QStringLiteral("Memo4"), page, 212, 328, 20, 20);
    // The memo is never drawn in this state, so its 20 by 20 size and its place beside the Save
    // button have no effect on the layout.
    f->Memo4->SetVisible(false);

    // The three link buttons share one column and size and differ in the top edge. Tops of 24, 76
    // and 128 are 52 apart: 44 for the button and 8 for the gap. A fourth would go at 180.
    auto glass = [&](const QString& name, int top, const QString& caption, TColor tint, TColor glow,
                     void (TForm1::*handler)(TObject*)) {
        TVodGlassButton* button = GlassButton(b, name, page, QRect(312, top, 128, 44), caption, tint, glow);
        button->SetButtonShape(btsCurvedRectangle);
        button->SetCursor(crHandPoint);
        button->OnClick = Handler(f, handler);
        return button;
    };
    f->VodGlassButton3 = glass(QStringLiteral("VodGlassButton3"), 24, QStringLiteral("Basic schematic"),
                               SchematicTint, FirstGlow, &TForm1::VodGlassButton3Click);
    // The doubled ampersand shows as a single one, since a lone "&" in a caption marks the next
    // character as the keyboard shortcut.
    f->VodGlassButton4 = glass(QStringLiteral("VodGlassButton4"), 76, QStringLiteral("Website && download"),
                               WebsiteTint, SecondGlow, &TForm1::VodGlassButton4Click);
    f->VodGlassButton5 = glass(QStringLiteral("VodGlassButton5"), 128, QStringLiteral("Video     guides"),
                               VideoTint, ThirdGlow, &TForm1::VodGlassButton5Click);
}

void BuildStatusBar(TForm1* f, TFormBuilder& b)
{
    auto* styler = b.Make<TVodOfficeStatusBarOfficeStyler>(QStringLiteral("VodOfficeStatusBarOfficeStyler1"));
    styler->SetStyle(psOffice2007Luna);
    styler->SetAutoThemeAdapt(false);
    f->StatusBar1 = b.Make<TVodOfficeStatusBar>(QStringLiteral("StatusBar1"));
    // Make takes no parent or bounds, so the bar is attached to the form by hand. Bottom alignment
    // then gives it position and width, and only the height is set.
    f->StatusBar1->SetParent(f);
    f->StatusBar1->SetAlign(alBottom);
    f->StatusBar1->SetHeight(25);
    f->StatusBar1->Font()->SetName(QStringLiteral("Tahoma"));
    // At 96 dots per inch, 11 pixels are about 8 points (8 * 96 / 72 = 10.7), which matches the
    // form's own 8 point Tahoma.
    f->StatusBar1->Font()->SetHeight(-11);
    f->StatusBar1->SetShowSplitter(true);
    f->StatusBar1->SetAnchorHint(false);
    // Code reaches the panels by position, as GetItem(0) does below, so their order matters: link
    // state first, detected count second, an empty one last. A new panel belongs at the end to
    // keep the existing indexes.
    const std::pair<int, QString> panels[] = {{70, NoLinkPanelText()}, {180, QStringLiteral("detected [ 0 ]")},
                                              {50, QString()}};
    for (const auto& [width, text] : panels) {
        TVodOfficeStatusPanel* panel = f->StatusBar1->Panels()->Add();
        // The panel's text is treated as markup, so a plain "<" or "&" put into it later may not
        // appear as typed.
        panel->SetStyle(psHTML);
        panel->SetWidth(width);
        panel->SetAlignment(taCenter);
        panel->SetAppearanceStyle(psLight);
        panel->SetText(text);
    }
    // Linux port names ("ttyUSB0", "ttyACM0") are longer than "COM3": the link panel keeps its
    // width as a minimum and grows to show the whole name.
    TVodOfficeStatusPanel* linkPanel = f->StatusBar1->Panels()->GetItem(0);
    linkPanel->SetMinWidth(70);
    linkPanel->SetAutoSize(true);
    f->StatusBar1->SetStyler(styler);
    f->StatusBar1->OnPanelClick = Handler(f, &TForm1::StatusBar1PanelClick);
}

// The update server ("https://host[:port]") is fixed at build time; the environment value
// WIRELOOK_TEST_UPDATE_SERVER replaces it so that tests can point the check at a local server.
// Without a server the control-file URL stays empty and the check ends without a request.
QString UpdateControlFileURL()
{
    // The macro has to expand to a string literal, because QStringLiteral accepts nothing else. An
    // empty literal is valid and means no server.
    QString server = QStringLiteral(WIRELOOK_UPDATE_SERVER);
    // The test asks whether the variable is set, not whether it has a value. Setting it to an
    // empty string therefore overrides the built-in server too and switches the check off.
    if (qEnvironmentVariableIsSet("WIRELOOK_TEST_UPDATE_SERVER"))
        server = qEnvironmentVariable("WIRELOOK_TEST_UPDATE_SERVER");
    // The path appended below begins with a slash, so trailing ones are removed first: a value
    // ending in "host//" becomes "host". A value made only of slashes ends up empty and is caught
    // by the next test.
    while (server.endsWith(u'/'))
        server.chop(1);
    if (server.isEmpty())
        return QString();
    return server + QStringLiteral("/download/kovix_updates/wirelook/Wirelook.INF");
}

void BuildNetUpdate(TForm1* f, TFormBuilder& b)
{
    // This has to run before BuildNetUpdateWizard, which hands f->NetUpdate1 to the wizard.
    f->NetUpdate1 = b.Make<TNetUpdate>(QStringLiteral("NetUpdate1"));
    TNetUpdate* u = f->NetUpdate1;
    u->SetAgent(QStringLiteral("TNetUpdate"));
    u->SetApplyPatch(true);
    // The slash and the colon in these patterns are placeholders that the separator settings fill
    // in. Minutes are written "nn" because "mm" means the month.
    u->SetDateFormat(QStringLiteral("dd/mm/yyyy"));
    u->SetDateSeparator(u'/');
    u->SetTimeFormat(QStringLiteral("hh:nn"));
    u->SetTimeSeparator(u':');
    // The dot is relative to the process's working directory, which need not be the folder that
    // holds the program.
    u->SetTempDirectory(QStringLiteral("."));
    u->SetSignature(QStringLiteral("NetUpdate"));
    u->PostUpdateInfo()->SetEnabled(false);
    u->SetLogFileName(QStringLiteral("WUPDATE.LOG"));
    // The address is worked out once, while the form is built. Changing the environment variable
    // later in the same run has no effect on this component.
    u->SetURL(UpdateControlFileURL());
    u->OnAppRestart = Handler(f, &TForm1::NetUpdate1AppRestart);
}

// The update wizard's picture: the wizard's board and arrow with the program's name.
void PaintWirelookBillboard(TBitmap& bitmap)
{
    // Format and size come before Image() is asked for, so that the reference below points to the
    // final 116 by 201 pixel image and not to one that a later resize might replace.
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(116, 201);
    QImage& image = *bitmap.Image();
    PaintDefaultBillboard(image);
    // The painter starts after the default picture is done, so the name lands on top of it. It is
    // destroyed when the function returns, which ends the painting before the caller uses the
    // bitmap.
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the name the same height on any screen resolution, so it stays inside
    // the 24 pixel strip that starts at 172 in the 201 pixel picture.
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 172, image.width(), 24), Qt::AlignCenter, QStringLiteral("Wirelook"));
}

void BuildNetUpdateWizard(TForm1* f, TFormBuilder& b)
{
    f->NetUpdateWizard1 = b.Make<TNetUpdateWizard>(QStringLiteral("NetUpdateWizard1"));
    TNetUpdateWizard* w = f->NetUpdateWizard1;
    w->SetAutoStart(true);
    TBitmap billboard;
    PaintWirelookBillboard(billboard);
    w->SetBillBoard(&billboard);
    w->SetCaption(QStringLiteral("Wirelook update"));
    w->Font()->SetName(QStringLiteral("Tahoma"));
    w->Font()->SetSize(8);
    // Font styles are a set of bits, so 0 means none of them: no bold, italic or underline.
    w->Font()->SetStyle(0);
    w->Font()->SetCharset(238); // East European
    f->NetUpdateWizardEnglish1 = b.Make<TNetUpdateWizardEnglish>(QStringLiteral("NetUpdateWizardEnglish1"));
    f->NetUpdateWizardPolish1 = b.Make<TNetUpdateWizardPolish>(QStringLiteral("NetUpdateWizardPolish1"));
    // Only these four Polish texts are replaced. The others stay as the component supplies them,
    // and both popup captions are deliberately given the same wording.
    TNetUpdateWizardPolish* polish = f->NetUpdateWizardPolish1;
    polish->SetCurrentProgress(QStringLiteral("Postęp bieżącego pliku"));
    polish->SetRestartInfo(QStringLiteral("Uruchom nową wersję aplikacji"));
    polish->SetWhatsNewPopup(QStringLiteral("View in Notepad"));
    polish->SetLicensePopup(QStringLiteral("View in Notepad"));
    // Both language components exist, but the wizard starts in English. Polish takes effect only
    // if other code selects it.
    w->SetLanguage(f->NetUpdateWizardEnglish1);
    w->SetNetUpdate(f->NetUpdate1);
}

} // namespace

// Builds the whole main window and returns it. The order matters: non-visual components first,
// then the tab sheets, then the pages' contents, the bottom strip and the status bar, and last the
// form's own events. Later steps read fields that earlier ones have set, so a step moved up could
// find a null or unset pointer.
TForm1* BuildForm1(TComponent* owner)
{
    auto* f = new TForm1(owner);
    TFormBuilder b(f, QStringLiteral("Form1"));
    f->SetBorderStyle(bsSingle);
    f->SetPosition(poScreenCenter);
    f->Font()->SetName(QStringLiteral("Tahoma"));
    f->Font()->SetSize(8);
    f->SetBounds(0, 0, FormWidth, FormHeight);
    // SetBounds gives the starting size, and the fixed size then stops the user or the window
    // manager from changing it. The layout uses absolute positions and would not follow a resize.
    f->setFixedSize(FormWidth, FormHeight);
    // Title-bar buttons: the system menu and minimise only (and close).
    f->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowCloseButtonHint);

    // Non-visual components.
    f->QvFormSR1 = b.Make<TQvFormSR>(QStringLiteral("QvFormSR1"));
    f->QvComPort1 = b.Make<TQvComPort>(QStringLiteral("QvComPort1"));
    f->QvComPort1->SetComPort(QStringLiteral("COM177"));
    f->QvComPort1->SetBaudRate(QStringLiteral("115200"));
    f->QvComPort1->SetDataBits(QStringLiteral("8"));
    f->QvComPort1->SetParityBits(prNone);
    f->QvComPort1->SetStopBits(sbOneStopBit);
    f->QvComPort1->SetDoubleCRstring(QStringLiteral("#5A5A#"));
    f->QvComPort1->SetCheckInterval(2000);
    f->QvComPort1->SetCheckCmd(QStringLiteral("AT"));
    f->QvComPort1->OnConnected = Handler(f, &TForm1::QvComPort1Connected);
    f->QvComPort1->OnDisconnected = Handler(f, &TForm1::QvComPort1Disconnected);
    f->QvComPort1->OnRxString = Handler(f, &TForm1::QvComPort1RxString);
    f->QvComPort1->OnComError = Handler(f, &TForm1::QvComPort1ComError);
    f->QvUDPS1 = b.Make<TQvUDPS>(QStringLiteral("QvUDPS1"));
    f->QvUDPS1->SetUDPRxPort(QStringLiteral("0"));
    f->QvUDPS1->SetUDPTxPort(QStringLiteral("0"));
    f->QvUDPS1->SetUDPLocalIP(QStringLiteral("127.0.0.1"));
    f->QvUDPS1->OnGetPacketUDP = Handler(f, &TForm1::QvUDPS1GetPacketUDP);
    f->QvBootload1 = b.Make<TQvBootload>(QStringLiteral("QvBootload1"));
    f->QvBootload1->SetSoftRSTCommand(QStringLiteral("AT+RST?"));
    f->QvBootload1->OnStatus = Handler(f, &TForm1::QvBootload1Status);
    f->QvBootload1->OnGetWiFiList = Handler(f, &TForm1::QvBootload1GetWiFiList);
    f->QvBootload1->OnWiFiConnect = Handler(f, &TForm1::QvBootload1WiFiConnect);
    f->QvBootload1->OnActionEnd = Handler(f, &TForm1::QvBootload1ActionEnd);
    f->QvBootload1->OnUploadStart = Handler(f, &TForm1::QvBootload1UploadStart);
    f->QvBootload1->OnUploadProgress = Handler(f, &TForm1::QvBootload1UploadProgress);
    f->QvBootload1->OnUploadOK = Handler(f, &TForm1::QvBootload1UploadOK);
    f->QvBootload1->OnInfoBLS = Handler(f, &TForm1::QvBootload1InfoBLS);
    f->mxStorage1 = b.Make<TmxStorage>(QStringLiteral("mxStorage1"));
    // The storage component has to exist before its items can be loaded into it, so these two
    // lines stay together in this order.
    LoadStoredItems(f->mxStorage1);
    f->QvFT232a = b.Make<TQvFT232a>(QStringLiteral("QvFT232a"));
    f->QvFT232a->OnDetectUSB = Handler(f, &TForm1::QvFT232aDetectUSB);
    f->QvAvrDude1 = b.Make<TQvAvrDude>(QStringLiteral("QvAvrDude1"));
    f->QvAvrDude1->OnConsole = Handler(f, &TForm1::QvAvrDude1Console);
    f->QvAvrDude1->OnProgress = Handler(f, &TForm1::QvAvrDude1Progress);
    f->QvAvrDude1->OnActionEnd = Handler(f, &TForm1::QvAvrDude1ActionEnd);
    f->QvAvrDude1->OnNeedFT232RESET = Handler(f, &TForm1::QvAvrDude1NeedFT232RESET);
    f->QvUsbDetector1 = b.Make<TQvUsbDetector>(QStringLiteral("QvUsbDetector1"));
    f->QvUsbDetector1->OnUsbDetect = Handler(f, &TForm1::QvUsbDetector1UsbDetect);
    BuildNetUpdate(f, b);
    BuildNetUpdateWizard(f, b);

    // Each timer is disabled before its interval and handler are set, so none can fire while the
    // form is half built. Other code has to enable them. Intervals are in milliseconds: 100 gives
    // ten ticks a second, 1000 gives one.
    auto timer = [&](const QString& name, unsigned interval, void (TForm1::*handler)(TObject*)) {
        TTimer* t = b.Make<TTimer>(name);
        t->SetEnabled(false);
        t->SetInterval(interval);
        t->SetOnTimer(Handler(f, handler));
        return t;
    };
    f->Timer1 = timer(QStringLiteral("Timer1"), 100, &TForm1::Timer1Timer);
    f->Timer2 = timer(QStringLiteral("Timer2"), 250, &TForm1::Timer2Timer);
    f->Timer3 = timer(QStringLiteral("Timer3"), 1000, &TForm1::Timer3Timer);

    // Pages.
    f->PageControl1 = b.Place<TPageControl>(QStringLiteral("PageControl1"), f, 0, 0, FormWidth, 400);
    // Sheets are made without bounds, since the page control they join gives them their area.
    // Joining also appends the tab, so the calls below fix the order of the tabs.
    auto sheet = [&](const QString& name, const QString& caption) {
        TTabSheet* s = b.Make<TTabSheet>(name);
        s->SetPageControl(f->PageControl1);
        s->SetCaption(caption);
        return s;
    };
    f->TabSheet1 = sheet(QStringLiteral("TabSheet1"), QStringLiteral("WIRELOOK"));
    // The numbers in the names do not follow the tab order: TabSheet3 is the second tab and
    // TabSheet2 the third. Counting from zero, Settings is page 2 and Firmware page 3, which
    // matters to code that works with page indexes.
    f->TabSheet3 = sheet(QStringLiteral("TabSheet3"), QStringLiteral("I2C Term"));
    f->TabSheet2 = sheet(QStringLiteral("TabSheet2"), QStringLiteral("Settings"));
    f->TabSheet4 = sheet(QStringLiteral("TabSheet4"), QStringLiteral("Firmware"));
    f->Info = sheet(QStringLiteral("Info"), QStringLiteral("Info"));
    // Connected after the sheets are added, so that adding them cannot call the handler while the
    // controls on the pages do not exist yet.
    f->PageControl1->OnChange = Handler(f, &TForm1::PageControl1Change);

    BuildScanPage(f, b);
    BuildTerminalPage(f, b);
    BuildSettingsPage(f, b);
    BuildFirmwarePage(f, b);
    BuildInfoPage(f, b);

    // The bottom strip: the web link and the version.
    f->lbWeb = Caption(b, QStringLiteral("lbWeb"), f, 8, 404, QStringLiteral("www.kovix.pl"));
    // All three bytes are equal, so this is mid grey in either byte order.
    f->lbWeb->Font()->SetColor(0x808080);
    f->lbWeb->SetCursor(crHandPoint);
    f->lbWeb->OnClick = Handler(f, &TForm1::lbWebClick);
    f->lbWeb->OnMouseEnter = Handler(f, &TForm1::lbWebMouseEnter);
    f->lbWeb->OnMouseLeave = Handler(f, &TForm1::lbWebMouseLeave);
    f->lbVer = Caption(b, QStringLiteral("lbVer"), f, 300, 404, QString());
    // With auto-size on, the label would shrink to its text and right alignment would have no room
    // to work in. The fixed box ends at 300 + 148 = 448, which leaves 8 pixels to the window edge,
    // the same margin as the web link has on the left.
    f->lbVer->SetAutoSize(false);
    f->lbVer->SetWidth(148);
    f->lbVer->SetAlignment(taRightJustify);

    BuildStatusBar(f, b);

    f->OnCreate = Handler(f, &TForm1::FormCreate);
    f->OnShow = Handler(f, &TForm1::FormShow);
    f->OnClose = Handler(f, &TForm1::FormClose);
    f->OnDestroy = Handler(f, &TForm1::FormDestroy);
    // Called once the window's components and handlers are all in place. New controls and event
    // bindings belong above this line.
    b.Finish();

    // The schematic window gets the same owner argument as the main form, not the main form
    // itself, and the main form keeps a pointer to it.
    f->frmSchematic = BuildFrmSchematic(owner);
    return f;
}
