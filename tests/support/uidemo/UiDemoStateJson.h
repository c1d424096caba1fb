#pragma once
// Reading the JSON that uidemo's `state` command answers, shared by the tests that drive it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <string>

// A {"x", "y", "width", "height"} object as a rectangle; anything else as the empty one.
inline QRect RectOf(const QJsonValue& value)
{
    const QJsonObject rect = value.toObject();
    if (rect.isEmpty())
        return {};
    return {rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(), rect[QLatin1String("width")].toInt(),
        rect[QLatin1String("height")].toInt()};
}

// The member as text: a string itself, anything else as JSON ("null", "3").
inline std::string Field(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object[QLatin1String(key)];
    if (value.isString())
        return value.toString().toStdString();
    return QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
}
