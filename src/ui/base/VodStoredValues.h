#pragma once
// The hook by which an object hears which of its published values a read or a copy stored.
#include "platform/core/Properties.h"

// Implemented by an object whose setters fill other values (a styler's style): told of each
// value a read into it (TVodReader::Read of the object) or a copy into it (TVodUtils::Clone)
// has set, in it or in an object it holds, after the value is set, so that such values can
// win over a style applied again whatever they are.
class IVodStoredValues {
public:
    virtual ~IVodStoredValues() = default;
    virtual void ValueStored(TObject* AInstance, const TPropInfo& AProperty) = 0;
};
