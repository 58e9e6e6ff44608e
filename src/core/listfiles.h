#pragma once

#include "core/fileworker.h"
#include "core/porttables.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// One line of a list file, without its line end: items separated by commas, strings quoted,
// Booleans as #TRUE# or #FALSE#.
QByteArray inputListLine(const InputEntry &entry);
QByteArray outputListLine(const OutputEntry &entry);

// A router's whole list file: entries 1 to 1024, each line ended by CR LF. Empty for a router
// outside 0 to 8, which the tables refuse.
std::optional<QByteArray> inputListFile(const PortTables &portTables, int router);
std::optional<QByteArray> outputListFile(const PortTables &portTables, int router);

// The file name in folder, in the system's separators, with one separator between them.
QString fileInFolder(const QString &folder, const QString &name);

QString inputListPath(const QString &folder, int router);
QString outputListPath(const QString &folder, int router);

struct ListFileFailure
{
    QString file;
    QString reason;
};

// Each checked router's input file, then each output file, only when that table holds an
// assigned entry, in the order they are written.
std::vector<FileToWrite> listFilesToWrite(const PortTables &portTables, const QString &folder);

// Writes listFilesToWrite() here and now (writeEachFile). Stops at the first file that cannot be
// written; files finished before it stay.
std::optional<ListFileFailure> writeListFiles(const PortTables &portTables, const QString &folder);
