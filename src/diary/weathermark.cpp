/*
 * Converts between an entry file's last byte and its weather, and holds the static table of the
 * weather panel's choices.
 */
#include "diary/weathermark.h"

namespace orvo::diary {

WeatherMark weatherMarkOf(char byte)
{
    switch (byte) {
    case '2':
        return WeatherMark::Overcast;
    case '3':
        return WeatherMark::Rain;
    case '4':
        return WeatherMark::Snow;
    case '5':
        return WeatherMark::Wind;
    default:
        // Any byte other than '2' to '5' reads as sunny, '1' included.
        return WeatherMark::Sunny;
    }
}

WeatherMark weatherMarkOfFile(const QByteArray &fileBytes)
{
    // An empty file gives sunny without reading a byte.
    return fileBytes.isEmpty() ? WeatherMark::Sunny : weatherMarkOf(fileBytes.back());
}

const QList<WeatherChoice> &weatherChoices()
{
    // Built once, on the first call, in the panel's order.
    static const QList<WeatherChoice> choices{
        {WeatherMark::Sunny, QStringLiteral("按钮_天气_晴"), QStringLiteral("晴"), QStringLiteral("晴天")},
        {WeatherMark::Overcast, QStringLiteral("按钮_天气_阴"), QStringLiteral("阴"), QStringLiteral("阴天")},
        {WeatherMark::Rain, QStringLiteral("按钮_天气_雨"), QStringLiteral("雨"), QStringLiteral("雨天")},
        {WeatherMark::Snow, QStringLiteral("按钮_天气_雪"), QStringLiteral("雪"), QStringLiteral("雪天")},
        {WeatherMark::Wind, QStringLiteral("按钮_天气_风"), QStringLiteral("风"), QStringLiteral("刮风")},
    };
    return choices;
}

const WeatherChoice &weatherChoice(WeatherMark mark)
{
    for (const WeatherChoice &choice : weatherChoices())
        if (choice.mark == mark)
            return choice;
    // A mark missing from the table gets the first entry, which is sunny.
    return weatherChoices().first();
}

} // namespace orvo::diary
