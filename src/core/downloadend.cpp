#include "core/downloadend.h"

#include "core/numbertext.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DownloadEnd", text);
}

// A download that got fewer names than it asked for, and where those that came are: one whole
// sentence a case, for translators.
QString fewerSentence(const DownloadEnd &end)
{
    const QString asked = QString::number(end.asked);
    const QString came = QString::number(end.cameBack);
    if (end.path.isEmpty()) {
        //: %1 and %2 are counts of names
        return tr("The download asked for %1 names and %2 came back, each ended by a carriage "
                  "return.")
            .arg(asked, came);
    }
    if (end.cameBack > 0) {
        //: %1 and %2 are counts of names, %3 the names file's path
        return tr("The download asked for %1 names and %2 came back, each ended by a carriage "
                  "return. %3 holds them.")
            .arg(asked, came, end.path);
    }
    switch (end.leftAtPath) {
    case PathEntry::File:
        //: %1 and %2 are counts of names, %3 the names file's path
        return tr("The download asked for %1 names and %2 came back, each ended by a carriage "
                  "return. No file was written: the file at %3 is the one from before this "
                  "download, kept as it was.")
            .arg(asked, came, end.path);
    case PathEntry::Folder:
        //: %1 and %2 are counts of names, %3 the names file's path
        return tr("The download asked for %1 names and %2 came back, each ended by a carriage "
                  "return. No file was written: a folder stands at %3.")
            .arg(asked, came, end.path);
    case PathEntry::Nothing:
        break;
    }
    //: %1 and %2 are counts of names
    return tr("The download asked for %1 names and %2 came back, each ended by a carriage "
              "return. No file was written.")
        .arg(asked, came);
}

// A names file that could not be written, and what stands at its path.
QString failedSentence(const DownloadEnd &end)
{
    switch (end.leftAtPath) {
    case PathEntry::File:
        //: %1 is the names file's path, %2 the system's reason
        return tr("The names file \"%1\" could not be written: %2. The file at that path is the "
                  "one from before this download, kept as it was.")
            .arg(end.path, end.error);
    case PathEntry::Folder:
        //: %1 is the names file's path, %2 the system's reason
        return tr("The names file \"%1\" could not be written: %2. A folder stands at that path.")
            .arg(end.path, end.error);
    case PathEntry::Nothing:
        break;
    }
    //: %1 is the names file's path, %2 the system's reason
    return tr("The names file \"%1\" could not be written: %2.").arg(end.path, end.error);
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
        report.sentence = failedSentence(end);
        return report;
    }
    if (!end.path.isEmpty() && !end.waiting) {
        report.fileEvent = end.cameBack > 0 ? LogEvent::FileWritten : LogEvent::NoFile;
        report.fileDetail = end.path;
    }
    if (report.fewer) {
        report.sentence = fewerSentence(end);
    }
    return report;
}

QString downloadStartedDetail(NamesDownload::Kind kind, int first, int last)
{
    return tr("%1 names from %2 to %3")
        .arg(kind == NamesDownload::Kind::Source ? tr("source") : tr("destination"),
             routerNumberText(first), routerNumberText(last));
}
