#pragma once

#include "core/fileworker.h"
#include "core/logline.h"
#include "core/namesdownload.h"

#include <QString>

#include <optional>

// What a names download came to, once its file is written, waits for another program, or failed.
struct DownloadEnd
{
    // The names file; empty when the names went elsewhere (standard output).
    QString path;
    int asked = 0;
    // The names that came back, whether or not they could be written.
    qsizetype cameBack = 0;
    // The file is written in full and waits for another program to let the old one go.
    bool waiting = false;
    // The system's reason the file could not be written; empty when it was.
    QString error;
    // When no file was written: what stands at the path from before (the old names are kept).
    PathEntry leftAtPath = PathEntry::Nothing;
};

// What the log records and the operator is told about a download's end.
struct DownloadReport
{
    // "download ended" with this detail, then the file's event, if any: a file that waits is
    // logged where its wait is said.
    QString endedDetail;
    std::optional<LogEvent> fileEvent;
    QString fileDetail;
    bool failed = false;
    bool fewer = false;
    // Empty when every name asked for came back and is where it was meant to go.
    QString sentence;
};

DownloadReport reportDownloadEnd(const DownloadEnd &end);

// The "download started" detail: "source names from 0003 to 0005", numbers as the lists show them.
QString downloadStartedDetail(NamesDownload::Kind kind, int first, int last);
