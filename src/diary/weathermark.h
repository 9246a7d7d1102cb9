#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvo::diary {

// The day's weather, stored as the last byte of an entry file.
enum class WeatherMark : char { Sunny = '1', Overcast = '2', Rain = '3', Snow = '4', Wind = '5' };

// "2" to "5" name their weather; any other byte reads as sunny.
WeatherMark weatherMarkOf(char byte);
// The mark of an entry file: its last byte (sunny for an empty file).
WeatherMark weatherMarkOfFile(const QByteArray &fileBytes);
inline char markByte(WeatherMark mark)
{
    return static_cast<char>(mark);
}

struct WeatherChoice {
    WeatherMark mark;
    QString buttonName; // the weather panel's button that chooses it
    QString caption;    // that button's text
    QString tooltip;    // the weather button's tooltip while it shows the mark
};

// The five weathers in the order of the weather panel.
const QList<WeatherChoice> &weatherChoices();
const WeatherChoice &weatherChoice(WeatherMark mark);

} // namespace orvo::diary
