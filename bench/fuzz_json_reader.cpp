// libFuzzer entry for the JSON reader: any input is read to its end or raises an Exception
// of the system; anything else (a crash, a sanitizer report, another exception) is a find.
//   bench/fuzz_json_reader -max_total_time=60 corpus/
#include "platform/rtl/Classes.h"
#include "ui/base/VodJSONReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TStringStream stream(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        TVodJSONReader reader(&stream);
        for (;;) {
            switch (reader.Peek()) {
            case jstoBeginObject:
                reader.ReadBeginObject();
                break;
            case jstoEndObject:
                reader.ReadEndObject();
                break;
            case jstoBeginArray:
                reader.ReadBeginArray();
                break;
            case jstoEndArray:
                reader.ReadEndArray();
                break;
            case jstoName:
                reader.PeekName();
                reader.ReadName();
                break;
            case jstoBoolean:
                reader.ReadBoolean();
                break;
            case jstoNull:
                reader.ReadNull();
                break;
            case jstoText:
                reader.ReadString();
                break;
            case jstoNumber:
                if (size % 2)
                    reader.ReadDouble();
                else
                    reader.ReadInt64();
                break;
            case jstoEOF:
                return 0;
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
