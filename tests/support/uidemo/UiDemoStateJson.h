#pragma once
// Reading the JSON that uidemo's `state` command answers, shared by the tests that drive it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QStringList>
#include <map>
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

// The ribbon scene's buttons (its "groups" member) by name, each size as a rank: glyph 0,
// label 1, large 2; -1 while its group is compact. A narrowing step may only lower ranks.
inline std::map<QString, int> RibbonButtonRanks(const QJsonObject& state)
{
    static const QStringList sizes = {QStringLiteral("glyph"), QStringLiteral("label"), QStringLiteral("large")};
    std::map<QString, int> ranks;
    for (const QJsonValue& value : state[QLatin1String("groups")].toArray()) {
        const QJsonObject group = value.toObject();
        const bool compact = group[QLatin1String("compact")].toBool();
        for (const QJsonValue& button : group[QLatin1String("buttons")].toArray())
            ranks[button.toObject()[QLatin1String("name")].toString()]
                = compact ? -1 : int(sizes.indexOf(button.toObject()[QLatin1String("size")].toString()));
    }
    return ranks;
}
