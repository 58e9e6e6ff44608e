#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Line settings, as the settings text writes them: "baud,parity letter,data bits,stop bits". The
// values a default object holds are the default settings, "9600,N,8,1".
struct SerialSettings
{
    enum class Parity { None, Odd, Even, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    qint32 baud = 9600;
    Parity parity = Parity::None;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;

    bool operator==(const SerialSettings &) const = default;
};

// The choices of the window's rate, parity, data-bits and stop-bits lists, in list order (the
// parities and stop bits in the order of their enums). A parity's letter in the settings text is
// the first letter of its name.
namespace serialchoices {
inline constexpr std::array<const char *, 9> kRates = {"300",  "600",   "1200",  "2400", "4800",
                                                       "9600", "14400", "19200", "38400"};
inline constexpr std::array<const char *, 3> kParities = {"None", "Odd", "Even"};
inline constexpr std::array<const char *, 3> kDataBits = {"6", "7", "8"};
inline constexpr std::array<const char *, 3> kStopBits = {"1", "1.5", "2"};

// Positions in the rate, parity, data-bits and stop-bits lists; -1 is nothing picked.
struct Positions
{
    int rate = -1;
    int parity = -1;
    int dataBits = -1;
    int stopBits = -1;
};
} // namespace serialchoices

// Reads a settings text such as "9600,N,8,1"; a missing part or a value no serial port takes is
// refused with a sentence that says which part is wrong.
std::optional<SerialSettings> parseSerialSettings(QStringView text, QString *error);

// The settings text, as "9600,N,8,1".
QString serialSettingsText(const SerialSettings &settings);

// The settings the lists' positions pick. A list with nothing picked is refused with the sentence
// parseSerialSettings gives for the text without that part.
std::optional<SerialSettings> listedSerialSettings(const serialchoices::Positions &positions,
                                                   QString *error);

// The lists' positions that pick these settings; -1 where a list does not offer the value.
serialchoices::Positions listPositions(const SerialSettings &settings);
