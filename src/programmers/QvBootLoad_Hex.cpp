// The bootloader component's image loaders: BIN and Intel HEX from streams and files.
#include "programmers/QvBootLoad.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

void TQvBootload::LoadBINfromStream(TStream* aStream)
{
    aStream->SetPosition(0);
    TMemoryStream copy;
    copy.CopyFrom(*aStream, 0);
    FWsadBIN = AnsiFromString(StreamToString(&copy));
    // The two image fields exclude each other: each loader fills one and clears the other, so no
    // image of the other format can linger from an earlier load.
    FWsadHEX.clear();
}

void TQvBootload::LoadHEXfromStream(TStream* aStream)
{
    aStream->SetPosition(0);
    TMemoryStream copy;
    copy.CopyFrom(*aStream, 0);
    FWsadHEX = AnsiFromString(ParseHexText(StreamToString(&copy)));
    FWsadBIN.clear();
}

bool TQvBootload::ReadHexFromFile(const QString& fname)
{
    // The result tells only that the file was there: ParseHexText answers text it refuses with an
    // empty string, which is stored like any image, and true is still returned.
    if (!FileExists(fname))
        return false;
    TStringList lines;
    lines.LoadFromFile(fname);
    FWsadHEX = AnsiFromString(ParseHexText(lines.Text()));
    FWsadBIN.clear();
    return true;
}

bool TQvBootload::ReadBinFromFile(const QString& fname)
{
    if (!FileExists(fname))
        return false;
    TMemoryStream file;
    file.LoadFromFile(fname);
    FWsadBIN = file.Bytes();
    FWsadHEX.clear();
    return true;
}
