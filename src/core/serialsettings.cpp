#include "core/serialsettings.h"

#include <QCoreApplication>
#include <QList>

namespace {

constexpr qsizetype kParts = 4;

QString tr(const char *text)
{
    return QCoreApplication::translate("SerialSettings", text);
}

} // namespace

std::optional<SerialSettings> parseSerialSettings(QStringView text, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<SerialSettings> {
        if (error) {
            *error = tr("The serial settings \"%1\" cannot be used: %2.").arg(text, why);
        }
        return std::nullopt;
    };
    const QList<QStringView> parts = text.split(u',');
    if (parts.size() != kParts) {
        return fail(
            tr("they need baud rate, parity, data bits and stop bits, separated by commas"));
    }
    SerialSettings settings;

    bool ok = false;
    settings.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || settings.baud <= 0) {
        return fail(tr("the baud rate must be a positive whole number"));
    }

    const QStringView parity = parts[1].trimmed();
    if (parity.size() != 1) {
        return fail(tr("the parity must be one of the letters N, O, E, M or S"));
    }
    switch (parity[0].toUpper().unicode()) {
    case u'N':
        settings.parity = SerialSettings::Parity::None;
        break;
    case u'O':
        settings.parity = SerialSettings::Parity::Odd;
        break;
    case u'E':
        settings.parity = SerialSettings::Parity::Even;
        break;
    case u'M':
        settings.parity = SerialSettings::Parity::Mark;
        break;
    case u'S':
        settings.parity = SerialSettings::Parity::Space;
        break;
    default:
        return fail(tr("the parity must be one of the letters N, O, E, M or S"));
    }

    settings.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || settings.dataBits < 5 || settings.dataBits > 8) {
        return fail(tr("the data bits must be 5, 6, 7 or 8"));
    }

    const QStringView stop = parts[3].trimmed();
    if (stop == u"1") {
        settings.stopBits = SerialSettings::StopBits::One;
    } else if (stop == u"1.5") {
        settings.stopBits = SerialSettings::StopBits::OneAndHalf;
    } else if (stop == u"2") {
        settings.stopBits = SerialSettings::StopBits::Two;
    } else {
        return fail(tr("the stop bits must be 1, 1.5 or 2"));
    }
    return settings;
}

QString serialSettingsText(int rateIndex, int parityIndex, int sizeIndex, int stopIndex)
{
    using namespace serialchoices;
    // Each part but the last ends with its comma; a list with nothing picked leaves its part out.
    auto part = [](const auto &choices, int index, qsizetype length, const char *end) {
        if (index < 0 || index >= static_cast<int>(choices.size())) {
            return QString();
        }
        return QLatin1String(choices[static_cast<size_t>(index)]).left(length) + QLatin1String(end);
    };
    return part(kRates, rateIndex, -1, ",") + part(kParities, parityIndex, 1, ",") +
           part(kDataBits, sizeIndex, -1, ",") + part(kStopBits, stopIndex, -1, "");
}
