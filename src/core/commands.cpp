/*
 * Builds the router's read and take commands as byte strings, with numbers in decimal.
 */
#include "core/commands.h"

namespace {

// Indexed like LevelSet, so the order must match the levels.
constexpr char kLevelLetters[kLevelCount] = {'V', 'A', 'B', 'C', 'D', 'E', 'F', 'G'};

QByteArray readRequest(const char *prefix, qint16 n)
{
    return QByteArray(prefix) + QByteArray::number(n) + kCommandEnd;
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

// The destination goes out before the source, against the parameter order: levels 1 and 3, source
// 7, destination 12 give ".SVB12,7\r".
QByteArray takeCommand(const LevelSet &levels, int source, int destination)
{
    QByteArray command(".S");
    for (int level = 0; level < kLevelCount; ++level) {
        if (levels[level]) {
            command += kLevelLetters[level];
        }
    }
    command += QByteArray::number(destination);
    command += ',';
    command += QByteArray::number(source);
    command += kCommandEnd;
    return command;
}
