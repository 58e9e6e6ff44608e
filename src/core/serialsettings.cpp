/*
 * Converts serial settings between three forms: the settings text, the SerialSettings value and
 * the positions in the window's lists. Parity and stop bits are converted by index, so the letter
 * table, the lists and the enums must keep the same order. listedSerialSettings builds the value
 * directly when every list has a pick, and otherwise goes through parseSerialSettings to get its
 * refusal sentence.
 */
#include "core/serialsettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <iterator>

namespace {

constexpr qsizetype kParts = 4;
// The settings text's parity letters, in the order of their enum; its stop bits are written as
// the stop-bits list spells them.
constexpr char kParityLetters[] = {'N', 'O', 'E', 'M', 'S'};
// A reference to the window's own list, so the text and the list cannot spell stop bits
// differently; a choice added there is also accepted by the parser.
constexpr const auto &kStopTexts = serialchoices::kStopBits;

// The context the sentences are translated in.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(SerialSettings)
};

} // namespace

std::optional<SerialSettings> parseSerialSettings(QStringView text, QString *error)
{
    // Every refusal leaves through here. The caller may pass a null error to learn only that the
    // text was refused; on success error is left untouched.
    auto fail = [&](const QString &why) -> std::optional<SerialSettings> {
        if (error) {
            *error = Text::tr("The serial settings \"%1\" cannot be used: %2.").arg(text, why);
        }
        return std::nullopt;
    };
    const QList<QStringView> parts = text.split(u',');
    // An extra comma is refused as well: "9600,N,8,1,5" has five parts.
    if (parts.size() != kParts) {
        return fail(
            Text::tr("they need baud rate, parity, data bits and stop bits, separated by commas"));
    }
    SerialSettings settings;

    bool ok = false;
    // A number too large for an int clears ok, just as text that is not a number does.
    settings.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || settings.baud <= 0) {
        return fail(Text::tr("the baud rate must be a positive whole number"));
    }

    const QStringView parity = parts[1].trimmed();
    if (parity.size() != 1) {
        return fail(Text::tr("the parity must be one of the letters N, O, E, M or S"));
    }
    // Lower case is accepted. A character outside Latin-1 becomes a zero, which matches nothing
    // because the table has no terminator.
    const auto *letter = std::find(std::begin(kParityLetters), std::end(kParityLetters),
                                   parity[0].toUpper().toLatin1());
    if (letter == std::end(kParityLetters)) {
        return fail(Text::tr("the parity must be one of the letters N, O, E, M or S"));
    }
    // The letter's place is the enum value: 'E' is at index 2, which is Even.
    settings.parity = static_cast<SerialSettings::Parity>(letter - std::begin(kParityLetters));

    settings.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || settings.dataBits < 5 || settings.dataBits > 8) {
        return fail(Text::tr("the data bits must be 5, 6, 7 or 8"));
    }

    const QStringView stop = parts[3].trimmed();
    // The spelling must match exactly, so "1.0" is refused although "1" is accepted.
    const auto *stopText =
        std::find_if(std::begin(kStopTexts), std::end(kStopTexts),
                     [stop](const char *text) { return stop == QLatin1String(text); });
    if (stopText == std::end(kStopTexts)) {
        return fail(Text::tr("the stop bits must be 1, 1.5 or 2"));
    }
    settings.stopBits = static_cast<SerialSettings::StopBits>(stopText - std::begin(kStopTexts));
    return settings;
}

// Checks nothing: the parity and stop bits must be values of their enums, since they index the
// tables. The result reads back as equal settings if the baud rate is positive and the data bits
// are 5 to 8.
QString serialSettingsText(const SerialSettings &settings)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(settings.baud)
        .arg(QLatin1Char(kParityLetters[static_cast<int>(settings.parity)]))
        .arg(settings.dataBits)
        .arg(QLatin1String(kStopTexts[static_cast<int>(settings.stopBits)]));
}

std::optional<SerialSettings> listedSerialSettings(const serialchoices::Positions &positions,
                                                   QString *error)
{
    using namespace serialchoices;
    // Guards the array accesses below against -1 and against positions past a list's end.
    auto picked = [](const auto &choices, int index) {
        return index >= 0 && index < static_cast<int>(choices.size());
    };
    if (!picked(kRates, positions.rate) || !picked(kParities, positions.parity) ||
        !picked(kDataBits, positions.dataBits) || !picked(kStopBits, positions.stopBits)) {
        // The text as the lists spell it, each part but the last ended by its comma, a part
        // with nothing picked left out; its reading says which part is missing.
        auto part = [&](const auto &choices, int index, qsizetype length, const char *end) {
            // A length of -1 keeps the whole text, while 1 cuts a parity name to its letter.
            return picked(choices, index)
                       ? QLatin1String(choices[static_cast<size_t>(index)]).left(length) +
                             QLatin1String(end)
                       : QString();
        };
        const QString text = part(kRates, positions.rate, -1, ",") +
                             part(kParities, positions.parity, 1, ",") +
                             part(kDataBits, positions.dataBits, -1, ",") +
                             part(kStopBits, positions.stopBits, -1, "");
        // This cannot succeed. Without stop bits, "9600,N,8," still has four parts and fails on
        // the empty last one; any other gap leaves fewer than four and fails the count.
        return parseSerialSettings(text, error);
    }
    SerialSettings settings;
    settings.baud = QByteArray(kRates[static_cast<size_t>(positions.rate)]).toInt();
    settings.parity = static_cast<SerialSettings::Parity>(positions.parity);
    settings.dataBits = QByteArray(kDataBits[static_cast<size_t>(positions.dataBits)]).toInt();
    settings.stopBits = static_cast<SerialSettings::StopBits>(positions.stopBits);
    return settings;
}

serialchoices::Positions listPositions(const SerialSettings &settings)
{
    using namespace serialchoices;
    // Compares numbers, not spellings; a rate such as 115200, or 5 data bits, is not listed and
    // gives -1.
    auto find = [](const auto &choices, int value) {
        for (size_t i = 0; i < choices.size(); ++i) {
            if (QByteArray(choices[i]).toInt() == value) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // The parity list is shorter than its enum: Mark is 3, past the three names, and gives -1.
    auto inList = [](const auto &choices, auto value) {
        const int index = static_cast<int>(value);
        return index < static_cast<int>(choices.size()) ? index : -1;
    };
    // The default settings, 9600,N,8,1, give positions 5, 0, 2 and 0.
    return {find(kRates, settings.baud), inList(kParities, settings.parity),
            find(kDataBits, settings.dataBits), inList(kStopBits, settings.stopBits)};
}
