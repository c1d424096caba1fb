#include "programmers/QvBootLoad.h"

#include "platform/rtl/Classes.h"

QString StreamToString(TStream* aStream)
{
    if (!aStream)
        return {};
    TMemoryStream copy;
    copy.CopyFrom(*aStream, 0);
    return StringFromAnsi(copy.Bytes());
}
