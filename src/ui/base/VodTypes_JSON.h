#pragma once
// The object JSON routines of the drawing foundation: every JSON-capable class of the styled
// UI library forwards its ToJSON, FromJSON, JSON, Log and JSON file and stream members to
// them, and they run the JSON persistence of published properties (VodPersistence.h) on
// the object. VOD_JSON_MEMBERS declares those eight members in a class.
//
// Text and streams: ToJSON returns the JSON text (pure ASCII: the writer escapes everything
// else); FromJSON reads a text of one-byte characters, so characters above U+00FF must
// arrive as \u escapes, as the writer produces them.
//
// Error model: the persistence's exceptions pass to the caller (JSON syntax errors of the
// reader, EVodReaderException for unknown classes, EPropertyError for values a property
// refuses, stream and file errors). A failed load leaves the object partly loaded.
//
// Thread-safety: UI thread only. The routines use the persistence's process-wide settings
// (type key, exclude list, IO reference), which nothing locks.
#include <QString>
#include <QStringList>

class TObject;
class TStream;

// Names of properties to leave out of a save.
using TVodObjectExcludePropertyListArray = QStringList;

// The object saved by TVodPersistence::SaveSettingsToStream, as text.
QString ObjectToJSON(const TObject* AObject);
// Makes AExcludedProperties the persistence's process-wide exclude list (it stays in force
// for later saves and loads until it is replaced), then saves as ObjectToJSON.
QString ObjectToJSONExcluding(const TObject* AObject, const TVodObjectExcludePropertyListArray& AExcludedProperties);
// Loads AObject from AString by TVodPersistence::LoadSettingsFromStream, with the type key
// cleared (so no "$type" member is required) and AObject as the process-wide IO reference;
// both settings are restored afterwards, also when loading fails.
void ObjectFromJSON(TObject* AObject, const QString& AString);
// Sends ObjectToJSON(AObject) to the debug output (TVodUtils::Log).
void ObjectLogJSON(const TObject* AObject);
// TVodPersistence::SaveSettingsToStream / LoadSettingsFromStream.
void ObjectSaveToJSONStream(const TObject* AObject, TStream* AStream);
void ObjectLoadFromJSONStream(TObject* AObject, TStream* AStream);
// TVodPersistence::SaveSettingsToFile / LoadSettingsFromFile.
void ObjectSaveToJSONFile(const TObject* AObject, const QString& AFileName);
void ObjectLoadFromJSONFile(TObject* AObject, const QString& AFileName);

// The JSON convenience members of a class derived from TObject: ToJSON, ToJSON with an
// exclusion list, FromJSON, the JSON property (JSON/SetJSON), Log, SaveToJSONFile,
// LoadFromJSONFile, SaveToJSONStream and LoadFromJSONStream, each passing the object to the
// routine above. Put it in the public part of the class.
#define VOD_JSON_MEMBERS                                                                                 \
    QString ToJSON() const { return ObjectToJSON(this); }                                               \
    QString ToJSON(const TVodObjectExcludePropertyListArray& AExcludedProperties) const                 \
    {                                                                                                    \
        return ObjectToJSONExcluding(this, AExcludedProperties);                                         \
    }                                                                                                    \
    void FromJSON(const QString& Value) { ObjectFromJSON(this, Value); }                                \
    QString JSON() const { return ObjectToJSON(this); }                                                 \
    void SetJSON(const QString& Value) { ObjectFromJSON(this, Value); }                                 \
    void Log() const { ObjectLogJSON(this); }                                                           \
    void SaveToJSONFile(const QString& AFileName) const { ObjectSaveToJSONFile(this, AFileName); }      \
    void LoadFromJSONFile(const QString& AFileName) { ObjectLoadFromJSONFile(this, AFileName); }        \
    void SaveToJSONStream(TStream* AStream) const { ObjectSaveToJSONStream(this, AStream); }            \
    void LoadFromJSONStream(TStream* AStream) { ObjectLoadFromJSONStream(this, AStream); }
