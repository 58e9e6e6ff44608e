#pragma once

#include "core/fileworker.h"
#include "core/receivebuffer.h"

#include <QObject>
#include <QString>

// One names file (Source.txt or Destination.txt) through the file worker: the new file, as the
// buffer stood at the end of the run. It replaces the file from before whole or not at all, so a
// run that brings no names, or whose write fails, leaves the operator's old names where they are.
class NamesFileWriter : public QObject
{
    Q_OBJECT
public:
    NamesFileWriter(FileWorker *worker, QObject *parent);

    // Starts writing; finished() follows once the file is written, has failed, or there was
    // none to write (no whole line held). A write under way is given up.
    void start(const QString &path, const ReceiveBuffer &buffer);
    // Gives up a write under way: no file appears, and no finished() comes for it.
    void cancel();
    bool busy() const { return m_writing != 0; }

    // Of the last write: the reason it failed (empty when it did not), and the lines that came
    // back, whether or not they could be written (none: there was no file to write). A file that
    // waits for another program to let the old one go (the worker's waitingFileEnded() says when
    // it is in place) has not failed.
    bool waiting() const { return m_waiting; }
    QString error() const { return m_error; }
    qsizetype lines() const { return m_lines; }
    QString path() const { return m_path; }
    // Of the last write that wrote nothing: what stands at its path from before.
    PathEntry leftAtPath() const { return m_leftAtPath; }

Q_SIGNALS:
    void finished();

private:
    void onWorkFinished(FileWorker::Ticket ticket, const FileWorkResult &result);

    FileWorker *m_worker;
    FileWorker::Ticket m_writing = 0;
    FileWorker::CancelFlag m_cancelled;
    QString m_path;
    QString m_error;
    bool m_waiting = false;
    qsizetype m_lines = 0;
    PathEntry m_leftAtPath = PathEntry::Nothing;
};
