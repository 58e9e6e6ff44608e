#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Line settings as the settings text writes them: "baud,parity letter,data bits,stop bits".
struct SerialSettings
{
    enum class Parity { None, Odd, Even, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    qint32 baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
};

inline const QString kDefaultSerialSettings = QStringLiteral("9600,N,8,1");

// Reads a settings text such as "9600,N,8,1"; a missing part or a value no serial port takes is
// refused with a sentence that says which part is wrong.
std::optional<SerialSettings> parseSerialSettings(QStringView text, QString *error);

// The settings text chosen by the positions picked in the rate, parity, data-bits and stop-bits
// lists; a list with nothing picked (-1) leaves its part out.
QString serialSettingsText(int rateIndex, int parityIndex, int sizeIndex, int stopIndex);
