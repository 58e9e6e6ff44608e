/*
 * Builds the router list files as text and writes them to a folder. Each entry becomes one
 * comma-separated line, and listFile() joins the lines of a router's table into the file's
 * contents. WriteListFiles() goes over the checked routers, skips tables without an assigned entry
 * and hands the rest to writeFileAtomically(). The line, contents and path builders touch no file,
 * so they can be called on their own.
 */
#include "listfiles.h"

#include "platform/filewriter.h"
#include "tables/validation.h"

#include <QDir>

namespace tables {
namespace {

constexpr char kLineEnd[] = "\r\n";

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
    // An assigned entry with icon A.ICO, name CAM 1, physical 5 and short name C1 gives
    // #TRUE#,"A.ICO","CAM 1",5,"C1" with no comma at the end; InputListLine() relies on that when
    // it adds its own.
    QByteArray line;
    addBool(line, entry.blnAssigned);
    line += ',';
    addString(line, entry.strIconFile);
    line += ',';
    addString(line, entry.strName);
    line += ',';
    line += QByteArray::number(entry.intPhysical);
    line += ',';
    addString(line, entry.strShortName);
    return line;
}

// The pointer must be to element 0 of the table, because the loop indexes it with the entry
// numbers themselves. Unassigned entries get a line too, so a line's position always tells its
// entry number.
template <typename Entry, typename Line> QByteArray listFile(const Entry *entries, Line lineOf)
{
    QByteArray file;
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        file += lineOf(entries[n]);
        // The last line is ended as well, so the file closes with CR LF.
        file += kLineEnd;
    }
    return file;
}

template <typename Entry> bool anyAssigned(const Entry *entries)
{
    for (int n = kFirstEntry; n <= kLastEntry; ++n) {
        if (entries[n].blnAssigned) {
            return true;
        }
    }
    return false;
}

QString listPath(const QString &folder, const char *stem, int router)
{
    // Router 2 with the stem RT-IN gives RT-IN2.LST in the folder, joined with the platform's
    // separator.
    return QDir::toNativeSeparators(folder) + QDir::separator() + QLatin1String(stem) +
           QString::number(router) + QStringLiteral(".LST");
}

} // namespace

QByteArray InputListLine(const InputEntry &entry)
{
    QByteArray line = commonItems(entry);
    // The level flags follow the shared items in array order; output lines have no such part.
    for (const bool level : entry.blnLevel) {
        line += ',';
        addBool(line, level);
    }
    return line;
}

QByteArray OutputListLine(const OutputEntry &entry)
{
    return commonItems(entry);
}

QByteArray InputListFile(const Globals &globals, int router)
{
    return listFile(globals.InputTable(router, 0), InputListLine);
}

QByteArray OutputListFile(const Globals &globals, int router)
{
    return listFile(globals.OutputTable(router, 0), OutputListLine);
}

QString InputListPath(const QString &folder, int router)
{
    return listPath(folder, "RT-IN", router);
}

QString OutputListPath(const QString &folder, int router)
{
    return listPath(folder, "RT-OUT", router);
}

std::optional<ListFileFailure> WriteListFiles(const Globals &globals, const QString &folder)
{
    auto write = [](const QString &path,
                    const QByteArray &contents) -> std::optional<ListFileFailure> {
        QString why;
        if (!writeFileAtomically(path, contents, &why)) {
            return ListFileFailure{path, why};
        }
        return std::nullopt;
    };
    // All input lists come before the first output list. The first failure ends the whole run, and
    // files written up to then stay in place.
    for (int r = kFirstCheckedRouter; r <= kLastCheckedRouter; ++r) {
        // A router with nothing assigned is skipped, which leaves a list file already in the
        // folder as it was.
        if (anyAssigned(globals.InputTable(r, 0))) {
            if (auto failure = write(InputListPath(folder, r), InputListFile(globals, r))) {
                return failure;
            }
        }
    }
    for (int r = kFirstCheckedRouter; r <= kLastCheckedRouter; ++r) {
        if (anyAssigned(globals.OutputTable(r, 0))) {
            if (auto failure = write(OutputListPath(folder, r), OutputListFile(globals, r))) {
                return failure;
            }
        }
    }
    return std::nullopt;
}

} // namespace tables
