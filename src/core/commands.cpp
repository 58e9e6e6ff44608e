#include "core/commands.h"

#include "core/numbertext.h"

#include <QString>

#include <optional>

namespace {

constexpr qsizetype kFlagsAt = 2; // 0-based
constexpr qsizetype kSourceAt = 10;
constexpr qsizetype kDestinationAt = 14;
constexpr qsizetype kFieldLength = 4;
constexpr char kLevelLetters[kLevelCount] = {'V', 'A', 'B', 'C', 'D', 'E', 'F', 'G'};

QByteArray readRequest(const char *prefix, qint16 n)
{
    return QByteArray(prefix) + QByteArray::number(n) + kCommandEnd;
}

std::optional<qint16> readField(QByteArrayView request, qsizetype at)
{
    // A short request reads its missing characters as absent.
    const QByteArrayView field = at < request.size()
                                     ? request.sliced(at, qMin(kFieldLength, request.size() - at))
                                     : QByteArrayView();
    return numtext::toInteger(
        numtext::readNumberPrefix(QString::fromLatin1(field), numtext::Exponent::Yes));
}

} // namespace

QByteArray readSourceRequest(qint16 n)
{
    return readRequest(".RS", n);
}

QByteArray readDestinationRequest(qint16 n)
{
    return readRequest(".RD", n);
}

QByteArray takeCommand(QByteArrayView request)
{
    const std::optional<qint16> source = readField(request, kSourceAt);
    const std::optional<qint16> destination = readField(request, kDestinationAt);
    if (!source || !destination) {
        return {};
    }
    QByteArray command(".S");
    for (int level = 0; level < kLevelCount; ++level) {
        const qsizetype at = kFlagsAt + level;
        if (at < request.size() && request[at] == '1') {
            command += kLevelLetters[level];
        }
    }
    command += QByteArray::number(*destination);
    command += ',';
    command += QByteArray::number(*source);
    command += kCommandEnd;
    return command;
}

QByteArray composeTakeRequest(const std::array<bool, kLevelCount> &levels, QByteArrayView source,
                              QByteArrayView destination)
{
    QByteArray request(kTakeRequestLength, ' ');
    request[0] = 'C';
    for (int level = 0; level < kLevelCount; ++level) {
        request[kFlagsAt + level] = levels[level] ? '1' : '0';
    }
    auto put = [&request](qsizetype at, QByteArrayView text) {
        const QByteArrayView cut = text.first(qMin(kFieldLength, text.size()));
        std::copy(cut.begin(), cut.end(), request.begin() + at);
    };
    put(kSourceAt, source);
    put(kDestinationAt, destination);
    return request;
}
