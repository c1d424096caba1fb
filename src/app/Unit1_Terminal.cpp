// The I2C terminal: WRITE and READ requests from the user's entries, auto read every
// 250 ms, and the display of the register values the board sends back.
#include "app/Unit1.h"

#include "app/QvTools.h"
#include "link/textutil.h"
#include "platform/core/Timer.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodEdit.h"

namespace {

const QString ErrorCaption = QStringLiteral("ERROR");
constexpr int StopIconOk = 16;
// A board reply never announces more values than a read can carry.
constexpr int MaxReadValues = 256;

// Text read as hexadecimal; raises EConvertError for a text that is not hexadecimal.
int HexToInt(const QString& text)
{
    return StrToInt(QStringLiteral("$") + text);
}

// Returns false where HexToInt raises, so that the caller can answer bad input with its own
// message.
bool TryHexToInt(const QString& text, int& value)
{
    return TryStrToInt(QStringLiteral("$") + text, value);
}

bool IsByte(int value)
{
    return value >= 0 && value <= 255;
}

// A non-negative decimal integer text (what the register and count edits take).
bool IsCount(const QString& text)
{
    int value = 0;
    return TryStrToInt(text, value) && value >= 0;
}

// The 8 binary digits of value with a blank before the fifth.
QString BinaryGroups(int value)
{
    QString digits = FormatBinaryDigits(value, 8);
    // 165 is "10100101" and becomes "1010 0101".
    digits.insert(4, QLatin1Char(' '));
    return digits;
}

} // namespace

// Builds AT+WRITE=address,register,count,data with each number in decimal, whatever the entry
// mode. The chosen mode fills data and count, and a count of 0 at the end sends nothing.
void TForm1::VodGlassButton1Click(TObject*)
{
    if (cbxWriteAdr->Text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("Missing I2C address!"), ErrorCaption, StopIconOk);
        cbxWriteAdr->SetFocus();
        return;
    }
    // The box holds hexadecimal: "A0" is sent as "160". Other text raises EConvertError, which
    // leaves the handler before anything is sent.
    const QString address = IntToStr(HexToInt(cbxWriteAdr->Text()));

    QString reg = edWriteRegCNT->Text();
    if (!IsCount(reg)) {
        reg = QStringLiteral("0");
        // The replacement is written back, so the user sees the register that is really used.
        edWriteRegCNT->SetText(reg);
    }

    // A single value outside 0..255 (or not a number) is refused with the mode's box.
    auto refuse = [](const QString& message, TWinControl* edit) {
        ShowMessageBox(message, ErrorCaption, StopIconOk);
        edit->SetFocus();
    };

    QString data;
    int count = 0;
    // Hexadecimal and decimal entry share this branch and differ only in the edit, the message and
    // the conversion.
    if (rbHEX->Checked() || rbDEC->Checked()) {
        const bool hex = rbHEX->Checked();
        TEdit* edit = hex ? edHEX : edDEC;
        const QString message = hex ? QStringLiteral("get proper HEX value") : QStringLiteral("get proper DEC value");
        QString text = edit->Text().trimmed();
        if (text.isEmpty()) {
            refuse(message, edit);
            return;
        }
        auto readValue = [hex](const QString& item, int& value) {
            return hex ? TryHexToInt(item, value) : TryStrToInt(item, value);
        };
        if (!text.contains(QLatin1Char(','))) {
            int value = 0;
            if (!readValue(text, value) || !IsByte(value)) {
                refuse(message, edit);
                return;
            }
            // Hexadecimal text has to be converted because the board gets decimal: "1F" goes out
            // as "31".
            data = hex ? IntToStr(value) : text;
            count = 1;
        } else {
            // Each pass cuts one item off the front until the text is used up. One bad item sets
            // count back to 0, which discards the whole list without a message box.
            while (!text.isEmpty()) {
                const QString item = CutToken(text, QStringLiteral(","));
                int value = 0;
                if (!readValue(item, value) || !IsByte(value)) {
                    count = 0;
                    break;
                }
                // Each value is followed by a comma, the last one too: hexadecimal "10,1F" gives
                // "16,31," and a count of 2.
                data += IntToStr(value) + QStringLiteral(",");
                ++count;
            }
        }
    } else if (rbBIN->Checked()) {
        const QString digits = edBIN->Text().remove(QLatin1Char(' '));
        int value = 0;
        int weight = 128;
        // The leftmost digit weighs 128 and each next one half of that, so "1010 0101" is 128 + 32
        // + 4 + 1 = 165. Characters other than "1" use up a place and add nothing. After eight
        // places the weight is 0, so further digits have no effect.
        for (const QChar digit : digits) {
            if (digit == QLatin1Char('1'))
                value += weight;
            weight /= 2;
        }
        data = IntToStr(value);
        count = 1;
    } else if (rbBCD->Checked()) {
        // Both boxes are checked for being empty before either is checked for its range, and the
        // focus goes to the box at fault.
        const QString high = edBCD_HI->Text().trimmed();
        if (high.isEmpty()) {
            refuse(QStringLiteral("get proper BCD value"), edBCD_HI);
            return;
        }
        const QString low = edBCD_LO->Text().trimmed();
        if (low.isEmpty()) {
            refuse(QStringLiteral("get proper BCD value"), edBCD_LO);
            return;
        }
        int highDigit = 0;
        int lowDigit = 0;
        if (!TryStrToInt(high, highDigit) || highDigit < 0 || highDigit > 9) {
            refuse(QStringLiteral("get proper BCD value"), edBCD_HI);
            return;
        }
        if (!TryStrToInt(low, lowDigit) || lowDigit < 0 || lowDigit > 9) {
            refuse(QStringLiteral("get proper BCD value"), edBCD_LO);
            return;
        }
        // Packs one decimal digit into each half of the byte: 4 and 2 give 4 * 16 + 2 = 66, which
        // is 0x42.
        data = IntToStr(highDigit * 16 + lowDigit);
        count = 1;
    }
    // Reached with 0 after a bad list item, or when no entry mode is checked.
    if (count <= 0)
        return;
    SendRequest(QStringLiteral("AT+WRITE=") + address + QStringLiteral(",") + reg + QStringLiteral(",") +
                IntToStr(count) + QStringLiteral(",") + data);
}

void TForm1::VodGlassButton2Click(TObject*)
{
    SendReadRequest();
}

// The timer and its check box change together, so the box shows whether auto read is running.
void TForm1::StopAutoRead()
{
    Timer2->SetEnabled(false);
    cbxAutoRead->SetChecked(false);
}

// Shared by the READ button and Timer2, so each check here must also suit a call that repeats by
// itself.
void TForm1::SendReadRequest()
{
    if (cbxReadAdr->Text().trimmed().isEmpty()) {
        // The message box keeps handling messages while it is open, so a running timer would open
        // another box at each tick.
        if (Timer2->Enabled())
            StopAutoRead();
        ShowMessageBox(QStringLiteral("Missing I2C address!"), ErrorCaption, StopIconOk);
        cbxReadAdr->SetFocus();
        return;
    }
    int addressValue = 0;
    if (!TryHexToInt(cbxReadAdr->Text(), addressValue)) {
        // One error box, not one every 250 ms: auto read stops before the error is shown.
        StopAutoRead();
        // Converts the same text again just to raise EConvertError, so the request below is not
        // reached.
        HexToInt(cbxReadAdr->Text());
    }
    const QString address = IntToStr(addressValue);

    // An unusable count becomes 1 and an unusable register becomes 0. Both are written back to
    // their edits, so the next tick finds valid text.
    QString count = edReadRegCNT->Text();
    if (!IsCount(count)) {
        count = QStringLiteral("1");
        edReadRegCNT->SetText(count);
    }
    QString reg = edReadReg_ADR->Text();
    if (!IsCount(reg)) {
        reg = QStringLiteral("0");
        edReadReg_ADR->SetText(reg);
    }
    // Four values from register 0 of address A0 are asked for as "AT+READ=160,0,4".
    SendRequest(QStringLiteral("AT+READ=") + address + QStringLiteral(",") + reg + QStringLiteral(",") + count);
}

void TForm1::cbxAutoReadClick(TObject*)
{
    Timer2->SetEnabled(cbxAutoRead->Checked());
}

void TForm1::Timer2Timer(TObject*)
{
    SendReadRequest();
}

namespace {

// Splits the byte into its two halves: 66 (0x42) shows 4 and 2. A half above 9 is shown as it is,
// so 31 (0x1F) shows 1 and 15.
void ShowFirstValue(TForm1& form, int value)
{
    form.edReadBIN->SetText(BinaryGroups(value));
    form.edReadBCD_HI->SetText(IntToStr(value / 16));
    form.edReadBCD_LO->SetText(IntToStr(value % 16));
}

} // namespace

// The decimal box shows the text as received, while the other boxes use the number, which is 0 for
// text that is not one.
void TForm1::ShowReadValue(const QString& field)
{
    const QString text = field.trimmed();
    edReadDEC->SetText(text);
    const int value = StrToIntDef(text, 0);
    edReadHEX->SetText(IntToHex(value, 2));
    ShowFirstValue(*this, value);
}

// "2,16,31" announces two values: the decimal box gets "16,31" and the hexadecimal one "10,1F".
// The binary and BCD boxes have room for one byte and show the first, 16.
void TForm1::ShowReadValues(const QString& field)
{
    QString values = field;
    const int announced = StrToIntDef(CutToken(values, QStringLiteral(",")), 0);
    edReadDEC->SetText(values);
    // The announced number comes from the line itself, so it is capped before it drives the loop.
    // Zero or less skips the loop and empties the hexadecimal box.
    const int count = std::min(announced, MaxReadValues);
    QString hexList;
    for (int i = 1; i <= count; ++i) {
        const int value = StrToIntDef(CutToken(values, QStringLiteral(",")), 0);
        hexList += IntToHex(value, 2);
        if (i < count)
            hexList += QStringLiteral(",");
        if (i == 1)
            ShowFirstValue(*this, value);
    }
    edReadHEX->SetText(hexList);
}
