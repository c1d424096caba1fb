#pragma once
// The hook by which an object hears which of its published values a read or a copy stored.
#include "platform/core/Properties.h"

// Implemented by an object whose setters fill other values (a styler's style): told of each
// value that a read (TVodReader, whichever call made or filled the object), a copy
// (TVodUtils::Clone) or a style file (ReadStyleProperties) has set, in it or in an object it
// holds, after the value is set, so that such values can win over a style applied again
// whatever they are.
class IVodStoredValues {
public:
    virtual ~IVodStoredValues() = default;
    virtual void ValueStored(TObject* AInstance, const TPropInfo& AProperty) = 0;
};

// Where the values set in AObject are told: AObject itself when it keeps such a record, else
// AHolder, the record of the object that holds AObject (nullptr for none).
inline IVodStoredValues* StoredValuesRecord(TObject* AObject, IVodStoredValues* AHolder)
{
    auto* own = dynamic_cast<IVodStoredValues*>(AObject);
    return own ? own : AHolder;
}
