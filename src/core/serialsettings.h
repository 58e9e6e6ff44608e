#pragma once

#include <QString>
#include <QStringView>

#include <array>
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

// The choices of the window's rate, parity, data-bits and stop-bits lists, in list order, and the
// positions picked at start-up (the default settings). A parity's letter in the settings text is
// the first letter of its name.
namespace serialchoices {
inline constexpr std::array<const char *, 9> kRates = {"300",  "600",   "1200",  "2400", "4800",
                                                       "9600", "14400", "19200", "38400"};
inline constexpr std::array<const char *, 3> kParities = {"None", "Odd", "Even"};
inline constexpr std::array<const char *, 3> kDataBits = {"6", "7", "8"};
inline constexpr std::array<const char *, 3> kStopBits = {"1", "1.5", "2"};
inline constexpr int kPresetRate = 5;     // "9600"
inline constexpr int kPresetParity = 0;   // "None"
inline constexpr int kPresetDataBits = 2; // "8"
inline constexpr int kPresetStopBits = 0; // "1"
} // namespace serialchoices

// Reads a settings text such as "9600,N,8,1"; a missing part or a value no serial port takes is
// refused with a sentence that says which part is wrong.
std::optional<SerialSettings> parseSerialSettings(QStringView text, QString *error);

// The settings text chosen by the positions picked in the rate, parity, data-bits and stop-bits
// lists; a list with nothing picked (-1) leaves its part out.
QString serialSettingsText(int rateIndex, int parityIndex, int sizeIndex, int stopIndex);
