#pragma once
// The firmware page against the fake board: test images in the stored items, the log as
// lines, and the board's FT232R programmer on the fake FTDI driver.
#include "e2e/MainWindowFixture.h"
#include "programmers/FtdiTestSupport.h"
#include "platform/gui/Menus.h"
#include "programmers/mxStorage.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodProgressBar.h"
#include "support/IntelHex.h"

#include <functional>

// A firmware image with the version tag the board reports after the upload.
inline QByteArray FirmwareImage(int size, const QByteArray& version)
{
    QByteArray image;
    for (int i = 0; i < size; ++i)
        image += char((i * 13 + 5) & 0xFF);
    image.replace(100, 10, "0x55AA55" + version);
    return image;
}

inline QByteArray Padded(const QByteArray& image, int pageSize)
{
    QByteArray padded = image;
    if (padded.size() % pageSize)
        padded.append(QByteArray(pageSize - padded.size() % pageSize, char(0xFF)));
    return padded;
}

// Shows every box to the fixture's scripted service, after a look at the window first.
class WatchedMessageBoxes : public MessageBoxService {
public:
    WatchedMessageBoxes(std::shared_ptr<MessageBoxService> boxes, std::function<void(const QString& text)> look)
        : FBoxes(std::move(boxes)), FLook(std::move(look))
    {
    }
    int Show(const QString& text, const QString& caption, int flags) override
    {
        FLook(text);
        return FBoxes->Show(text, caption, flags);
    }

private:
    std::shared_ptr<MessageBoxService> FBoxes;
    std::function<void(const QString& text)> FLook;
};

class FirmwarePageFixture : public MainWindowFixture {
protected:
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        if (FPathChanged)
            qputenv("PATH", FSavedPath);
    }

    // Runs look(text) at each box before the scripted service answers it.
    void LookAtBoxes(std::function<void(const QString& text)> look)
    {
        SetMessageBoxService(std::make_shared<WatchedMessageBoxes>(Boxes, std::move(look)));
    }

    // PATH := folder alone (restored after the test).
    void SetPath(const QString& folder)
    {
        if (!FPathChanged)
            FSavedPath = qgetenv("PATH");
        FPathChanged = true;
        QDir().mkpath(folder);
        qputenv("PATH", QFile::encodeName(folder));
    }

    // The log lines (Memo3).
    QStringList Log() const
    {
        QStringList lines;
        for (int i = 0; i < Form->Memo3->Lines()->Count(); ++i)
            lines << Form->Memo3->Lines()->Strings(i);
        return lines;
    }

    // Puts image into the stored item name, as the real image would be.
    void StoreImage(const QString& name, const QByteArray& image)
    {
        const QString path = Folder() + QLatin1Char('/') + name;
        WriteFile(path, image);
        Form->mxStorage1->ItemByName(name)->LoadFromFile(path);
    }

    QByteArray StoredItem(const QString& name) const
    {
        return Form->mxStorage1->ItemByName(name)->AsStream()->Bytes();
    }

    QByteArray Flash(int size) const
    {
        const std::vector<uint8_t> flash = Board->Flash();
        return QByteArray(reinterpret_cast<const char*>(flash.data()), std::min<int>(size, int(flash.size())));
    }

    // The board's FT232R, whose user area names it the maker's programmer; call before the
    // FTDI manager's first scan.
    void AddProgrammerChip()
    {
        Ftdi->AddChip(MakeChip(ProgrammerSerial, LinkPath(), LengthPrefixed("ZEP-FT232R")));
    }

    // START for the ATmega644P (or the ATmega1284P) on a board without a bootloader: the
    // programmer path follows.
    void StartWithoutBootloader(bool atmega1284p = false)
    {
        fakeboard::BootloaderOptions options;
        options.present = false;
        Board->SetBootloader(options);
        if (atmega1284p)
            Form->ATmega1284P1Click(Form->ATmega1284P1);
        else
            Form->ATmega644PA1Click(Form->ATmega644PA1);
        Form->btnUploadClick(Form->btnUpload);
    }

    // The reset pulses the programmer path sent to the chip so far (each one sets the
    // asynchronous bit-bang mode on the reset line RI, 80h).
    int ResetPulses() const
    {
        int count = 0;
        for (const FakeFtdiCall& call : Ftdi->Calls(QStringLiteral("SetBitMode")))
            count += call.Arguments == std::vector<int>{0x80, 1};
        return count;
    }

    static constexpr const char* ProgrammerSerial = "A7ZEP001";

private:
    bool FPathChanged = false;
    QByteArray FSavedPath;
};
