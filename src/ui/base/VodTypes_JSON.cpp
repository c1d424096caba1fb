/*
 * Turns objects into JSON and back by handing them to TVodPersistence, whose process-wide settings
 * steer the result. The text routines go through a TStringStream, while the stream and file
 * routines pass straight on. Only ObjectFromJSON swaps the type key and IO reference, just for its
 * load.
 */
#include "ui/base/VodTypes_JSON.h"

#include "platform/rtl/Classes.h"
#include "ui/base/VodPersistence.h"
#include "ui/base/VodUtils.h"

namespace {

// Clears the type key and makes the loaded object the IO reference while a FromJSON runs;
// the previous settings come back however the load ends.
class TFromJSONScope {
public:
    // The initializers copy both settings before the body overwrites them, so nested loads unwind
    // in order: an inner scope puts back the outer load's object, not null.
    explicit TFromJSONScope(TObject* object)
        : FTypeKey(PersistenceTypeKey), FIOReference(PersistenceIOReference)
    {
        PersistenceTypeKey.clear();
        PersistenceIOReference = object;
    }
    ~TFromJSONScope()
    {
        PersistenceTypeKey = FTypeKey;
        PersistenceIOReference = FIOReference;
    }
    TFromJSONScope(const TFromJSONScope&) = delete;
    TFromJSONScope& operator=(const TFromJSONScope&) = delete;

private:
    QString FTypeKey;
    TObject* FIOReference;
};

} // namespace

QString ObjectToJSON(const TObject* AObject)
{
    TStringStream stream;
    TVodPersistence::SaveSettingsToStream(AObject, &stream);
    return stream.Text();
}

QString ObjectToJSONExcluding(const TObject* AObject, const TVodObjectExcludePropertyListArray& AExcludedProperties)
{
    // Not scoped like the load settings: a later plain ObjectToJSON runs under this list too,
    // until an empty one is assigned.
    PersistenceExcludeProperties = AExcludedProperties;
    return ObjectToJSON(AObject);
}

void ObjectFromJSON(TObject* AObject, const QString& AString)
{
    TStringStream stream(AString);
    TFromJSONScope scope(AObject);
    TVodPersistence::LoadSettingsFromStream(AObject, &stream);
}

void ObjectLogJSON(const TObject* AObject)
{
    TVodUtils::Log(ObjectToJSON(AObject));
}

void ObjectSaveToJSONStream(const TObject* AObject, TStream* AStream)
{
    TVodPersistence::SaveSettingsToStream(AObject, AStream);
}

void ObjectLoadFromJSONStream(TObject* AObject, TStream* AStream)
{
    // No TFromJSONScope here, so the type key and IO reference in force at the call apply.
    TVodPersistence::LoadSettingsFromStream(AObject, AStream);
}

void ObjectSaveToJSONFile(const TObject* AObject, const QString& AFileName)
{
    TVodPersistence::SaveSettingsToFile(AObject, AFileName);
}

void ObjectLoadFromJSONFile(TObject* AObject, const QString& AFileName)
{
    TVodPersistence::LoadSettingsFromFile(AObject, AFileName);
}
