#include "core/downloadend.h"

#include "core/numbertext.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DownloadEnd", text);
}

// Where the names that came are, after a download that got fewer than it asked for.
QString whereTheNamesAre(const DownloadEnd &end)
{
    if (end.path.isEmpty()) {
        return {};
    }
    if (end.cameBack > 0) {
        return tr(" %1 holds them.").arg(end.path);
    }
    switch (end.leftAtPath) {
    case PathEntry::File:
        return tr(" No file was written: the file at %1 is the one from before this download, "
                  "kept as it was.")
            .arg(end.path);
    case PathEntry::Folder:
        return tr(" No file was written: a folder stands at %1.").arg(end.path);
    case PathEntry::Nothing:
        break;
    }
    return tr(" No file was written.");
}

} // namespace

DownloadReport reportDownloadEnd(const DownloadEnd &end)
{
    DownloadReport report;
    report.endedDetail = tr("%1 names asked, %2 came back")
                             .arg(QString::number(end.asked), QString::number(end.cameBack));
    report.failed = !end.error.isEmpty();
    report.fewer = end.cameBack < end.asked;
    if (report.failed) {
        report.fileEvent = LogEvent::FileFailed;
        report.fileDetail = end.path + QStringLiteral(": ") + end.error;
        QString old;
        if (end.leftAtPath == PathEntry::File) {
            old = tr(" The file at that path is the one from before this download, kept as it "
                     "was.");
        } else if (end.leftAtPath == PathEntry::Folder) {
            old = tr(" A folder stands at that path.");
        }
        report.sentence =
            tr("The names file \"%1\" could not be written: %2.%3").arg(end.path, end.error, old);
        return report;
    }
    if (!end.path.isEmpty() && !end.waiting) {
        report.fileEvent = end.cameBack > 0 ? LogEvent::FileWritten : LogEvent::NoFile;
        report.fileDetail = end.path;
    }
    if (report.fewer) {
        report.sentence = tr("The download asked for %1 names and %2 came back, each ended by a "
                             "carriage return.%3")
                              .arg(QString::number(end.asked), QString::number(end.cameBack),
                                   whereTheNamesAre(end));
    }
    return report;
}

QString downloadStartedDetail(NamesDownload::Kind kind, int first, int last)
{
    return tr("%1 names from %2 to %3")
        .arg(kind == NamesDownload::Kind::Source ? tr("source") : tr("destination"),
             routerNumberText(first), routerNumberText(last));
}
