#pragma once

#include "core/filewriter.h"
#include "core/namesfile.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// Writes the names file of a receive buffer as it stood at the end of a run. A file of up to one
// slice is written at once; a larger one a slice per turn of the event loop, so that a buffer
// near its bound does not hold up the window. The file appears whole or not at all.
class NamesFileWriter : public QObject
{
    Q_OBJECT
public:
    // Bytes of the buffer written per turn.
    static constexpr qsizetype kSlice = qsizetype(256) * 1024;

    explicit NamesFileWriter(QObject *parent);
    // A write still under way is finished first, so that no names are lost.
    ~NamesFileWriter() override;

    // Starts writing; finished() comes at once for a small file, else after the last slice. A
    // write under way is given up.
    void start(const QString &path, const ReceiveBuffer &buffer);
    // Gives up a write under way: no file appears.
    void cancel();
    bool busy() const { return m_source.has_value(); }

    // Of the last write: whether there was a file to write (a whole line held), the reason it
    // failed (empty when it did not), and the lines it holds.
    bool hadFile() const { return m_hadFile; }
    QString error() const { return m_error; }
    qsizetype lines() const { return m_lines; }
    QString path() const { return m_path; }

Q_SIGNALS:
    void finished();

private:
    // Writes one slice; true when the write is over (done or failed).
    bool step();
    void end(const QString &error);

    QTimer m_turn;
    AtomicFile m_file;
    std::optional<NamesFileSource> m_source;
    QString m_path;
    QString m_error;
    bool m_hadFile = false;
    qsizetype m_lines = 0;
};
