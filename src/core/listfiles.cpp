/*
 * Writes the port tables out as comma-separated list files, one for a router's inputs and one for
 * its outputs. Small lambdas hide which table is read, so the same templates build a file or look
 * for assigned entries in either. listFilesToWrite() pairs each path with its finished content
 * before writeListFiles() hands the whole batch to writeEachFile(), so no table is read once
 * writing starts.
 */
#include "core/listfiles.h"

#include "core/validation.h"

#include <QDir>

namespace {

constexpr char kListLineEnd[] = "\r\n";

void addBool(QByteArray &line, bool value)
{
    line += value ? "#TRUE#" : "#FALSE#";
}

void addString(QByteArray &line, const QByteArray &text)
{
    line += '"';
    line += text;
    line += '"';
}

// Items shared by both kinds of entry, in field order.
template <typename Entry> QByteArray commonItems(const Entry &entry)
{
    // Texts are quoted, the number is bare and flags are marked with #: an unassigned entry could
    // read #FALSE#,"1.ICO","Input 1",1,"IN1".
    QByteArray line;
    addBool(line, entry.assigned);
    line += ',';
    addString(line, entry.iconFile);
    line += ',';
    addString(line, entry.name);
    line += ',';
    line += QByteArray::number(entry.physical);
    line += ',';
    addString(line, entry.shortName);
    return line;
}

// entryOf(n) is a router's entry n, in one of the two tables; null for a refused router.
template <typename EntryOf, typename Line>
std::optional<QByteArray> listFile(EntryOf entryOf, Line lineOf)
{
    // The first entry stands for the router: a refused one gives no file at all, which differs
    // from an empty one, and the loop below dereferences without asking again.
    if (!entryOf(kFirstEntry)) {
        return std::nullopt;
    }
    QByteArray file;
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        file += lineOf(*entryOf(n));
        file += kListLineEnd;
    }
    return file;
}

template <typename EntryOf> bool anyAssigned(EntryOf entryOf)
{
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        if (const auto *entry = entryOf(n); entry && entry->assigned) {
            return true;
        }
    }
    return false;
}

auto inputsOf(const PortTables &portTables, int router)
{
    // Holds portTables by reference, so the lambda must not outlive the tables; here it is used up
    // within the call it is passed to.
    return [&portTables, router](int n) { return portTables.inputEntry(router, n); };
}

auto outputsOf(const PortTables &portTables, int router)
{
    return [&portTables, router](int n) { return portTables.outputEntry(router, n); };
}

QString listPath(const QString &folder, const char *stem, int router)
{
    return fileInFolder(folder,
                        QLatin1String(stem) + QString::number(router) + QStringLiteral(".LST"));
}

} // namespace

QString fileInFolder(const QString &folder, const QString &name)
{
    QString path = QDir::toNativeSeparators(folder);
    // A drive's root ("Q:\", "/") ends with its separator already.
    if (!path.endsWith(QDir::separator())) {
        path += QDir::separator();
    }
    return path + name;
}

QByteArray inputListLine(const InputEntry &entry)
{
    QByteArray line = commonItems(entry);
    // Only input lines go on with the levels, one flag each after the short name.
    for (const bool level : entry.levels) {
        line += ',';
        addBool(line, level);
    }
    return line;
}

QByteArray outputListLine(const OutputEntry &entry)
{
    return commonItems(entry);
}

std::optional<QByteArray> inputListFile(const PortTables &portTables, int router)
{
    return listFile(inputsOf(portTables, router), inputListLine);
}

std::optional<QByteArray> outputListFile(const PortTables &portTables, int router)
{
    return listFile(outputsOf(portTables, router), outputListLine);
}

QString inputListPath(const QString &folder, int router)
{
    return listPath(folder, "RT-IN", router);
}

QString outputListPath(const QString &folder, int router)
{
    return listPath(folder, "RT-OUT", router);
}

std::vector<FileToWrite> listFilesToWrite(const PortTables &portTables, const QString &folder)
{
    std::vector<FileToWrite> files;
    // All input files come before any output file. One assigned entry is enough for a router's
    // file, which then lists the unassigned entries too; a router with none gets no file.
    for (int r = kFirstCheckedRouter; r <= kLastCheckedRouter; ++r) {
        if (anyAssigned(inputsOf(portTables, r))) {
            files.push_back({inputListPath(folder, r), inputListFile(portTables, r)});
        }
    }
    for (int r = kFirstCheckedRouter; r <= kLastCheckedRouter; ++r) {
        if (anyAssigned(outputsOf(portTables, r))) {
            files.push_back({outputListPath(folder, r), outputListFile(portTables, r)});
        }
    }
    return files;
}

std::optional<ListFileFailure> writeListFiles(const PortTables &portTables, const QString &folder)
{
    const FileWorkResult result = writeEachFile(listFilesToWrite(portTables, folder));
    // An empty path means that no file failed; otherwise path and error tell which one did and
    // why.
    if (result.path.isEmpty()) {
        return std::nullopt;
    }
    return ListFileFailure{result.path, result.error};
}
