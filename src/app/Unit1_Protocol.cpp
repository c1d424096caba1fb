// The board protocol as the main window speaks it: requests out on the chosen link, and
// the parser of the board's reply lines.
#include "app/Unit1.h"

#include "link/QvComPort.h"
#include "link/QvUDPS.h"
#include "link/textutil.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "programmers/QvBootLoad.h"
#include "programmers/mxStorage.h"

#include <QRegularExpression>

namespace {

// Marks where the version digits start, both in the stored firmware image and in the board's +ATI1
// reply.
const QString VersionTag = QStringLiteral("0x55AA55");

// Text read as hexadecimal, the way the class library reads "$" + text.
bool TryHexToInt(const QString& text, int& value)
{
    // The "$" prefix makes the conversion read hexadecimal, so "12" gives 18. Bad text makes it
    // return false instead of raising.
    return TryStrToInt(QStringLiteral("$") + text, value);
}

// The character at index, or an empty text past the end (a one-digit version has no
// second character).
QString CharAt(const QString& text, int index)
{
    return index < text.size() ? QString(text.at(index)) : QString();
}

} // namespace

// The check box picks the link anew for each request. UDP gets the line as ANSI bytes, the serial
// port gets it as text.
void TForm1::SendRequest(const QString& line)
{
    if (cbxUseKovixWIFI->Checked()) {
        QvUDPS1->UDPServerSendTo(edRemoteIP->Text(), edRemotePort->Text(), AnsiFromString(line));
        return;
    }
    // SendString drops the line without an error when the port is not active and connected.
    QvComPort1->SendString(line, false);
}

// Serial input joins the same parser as the UDP packets, so both links behave alike from here on.
void TForm1::QvComPort1RxString(TObject*, const QByteArray& buffer)
{
    ParseDeviceReply(StringFromAnsi(buffer));
}

void TForm1::QvUDPS1GetPacketUDP(TObject*, const QString& packetUDP, const QString&, const QString&, const QString&,
                                 QString&)
{
    // A packet can carry several board lines (joined by CR): each is a reply of its own.
    for (const QString& line : packetUDP.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
        ParseDeviceReply(line);
}

// Gives 0 when the image or its tag is missing and -1 when the two characters after the tag are
// not hexadecimal. Neither result can exceed a board version of 0 or more, so ParseDeviceReply
// then offers no update.
int TForm1::GetStoredFirmwareVersion()
{
    TmxStoredItem* item = mxStorage1->ItemByName(QStringLiteral("08_WIRELOOK.bin"));
    if (!item)
        return 0;
    TMemoryStream copy;
    copy.CopyFrom(*item->AsStream(), 0);
    // Copying leaves the position behind the last byte written, so it is set back before the image
    // is read as text.
    copy.SetPosition(0);
    const QString image = StreamToString(&copy);
    const int at = image.indexOf(VersionTag);
    if (at < 0)
        return 0;
    int version = 0;
    // Just two characters are taken, because other image bytes follow them: "0x55AA5512" gives
    // "12", which is 18.
    if (!TryHexToInt(image.mid(at + VersionTag.size(), 2), version))
        return -1;
    return version;
}

void TForm1::ParseDeviceReply(const QString& reply)
{
    // FormClose released the found-address list: the link's last lines are not parsed.
    if (FParsingStopped || !FoundAddrList)
        return;

    // The tests below use the untouched reply, while text is the copy that the cuts consume.
    QString text = reply;
    if (reply.left(6) == QLatin1String("+ATI1:")) {
        // "+ATI1:NAME,0x55AA5512" loses its prefix, then gives up NAME, then loses the tag, which
        // leaves "12".
        CutToken(text, QStringLiteral(":"));
        const QString name = CutToken(text, QStringLiteral(","));
        CutToken(text, VersionTag);
        const QString versionText = text;
        int version = 0;
        if (TryHexToInt(versionText, version)) {
            HardwareVersion = version;
            FirmwareToUploadVersion = GetStoredFirmwareVersion();
            // Both sides are numbers read from hexadecimal: a board at "10" (16) with "12" (18) in
            // storage is sent to the update page.
            if (HardwareVersion < FirmwareToUploadVersion) {
                PageControl1->SetActivePageIndex(3);
                SetPanelText(1, QStringLiteral("<FONT face=\"consolas\" size=\"11\" color=\"#EE4400\"><b>"
                                               "UPDATE I2C FIRMWARE</b></FONT>"));
            } else {
                // The version is shown from its characters, not from the number: "12" becomes
                // "1.2".
                SetPanelText(1, QStringLiteral("<FONT face=\"consolas\" size=\"11\" color=\"#EE4400\"><b>") + name +
                                    QStringLiteral(" ver: ") + CharAt(versionText, 0) + QStringLiteral(".") +
                                    CharAt(versionText, 1) + QStringLiteral("</b></FONT>"));
            }
        }
    } else if (reply.contains(QLatin1String("KOVIX WIRELOOK"))) {
        // ShowScanStart uses up this flag to tell a scan that follows a board start from one asked
        // for with the button.
        BannerSeen = true;
        SetPanelText(1, QStringLiteral("detected [ 0 ]"));
    } else if (reply.left(10) == QLatin1String("I2C DAMAGE")) {
        SetPanelText(1, QStringLiteral("<FONT face=\"consolas\" size=\"10\" color=\"#ff0000\"><b>"
                                       "Warning ! I2C DAMAGE !</b></FONT>"));
    } else if (reply.left(7) == QLatin1String("+START:")) {
        ShowScanStart();
    } else if (reply.left(10) == QLatin1String("+PROGRESS:")) {
        CutToken(text, QStringLiteral(":"));
        ShowScanProgress(text);
    } else if (reply.left(7) == QLatin1String("+FOUND:")) {
        CutToken(text, QStringLiteral(":"));
        // "+FOUND:160,1" gives the address "160" and leaves the running count "1" in text.
        const QString address = CutToken(text, QStringLiteral(","));
        ShowFoundDevice(address, text);
    } else if (reply.left(6) == QLatin1String("+STOP:")) {
        ShowScanStop();
    } else if (reply.left(10) == QLatin1String("+READ_VAL:")) {
        // The colon in the prefix keeps "+READ_VAL:" from matching "+READ_VALS:", so the order of
        // these two tests does not matter.
        CutToken(text, QStringLiteral(":"));
        ShowReadValue(text);
    } else if (reply.left(11) == QLatin1String("+READ_VALS:")) {
        CutToken(text, QStringLiteral(":"));
        ShowReadValues(text);
    }
    // Runs for unrecognised lines too, so the result pane stays at its end after each parsed
    // reply.
    ScrollToEnd(Memo1);
}
