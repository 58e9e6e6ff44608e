#pragma once

#include "app/toolkit.h"
#include "core/logline.h"
#include "core/namesdownload.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class NamesFileWriter;
class QComboBox;
class QPushButton;
class ReceiveBuffer;

// The window's two names downloads (sources, destinations): each run requests its names on its
// own timer, its replies are kept in the receive buffer, its writer puts them in its file, and
// its end is reported. One run at a time: both buttons stay disabled while one runs.
class NameDownloads : public QObject
{
    Q_OBJECT
public:
    using Kind = NamesDownload::Kind;

    // One kind of download: its controls, its file's path and its writer.
    struct Controls
    {
        QPushButton *button;
        toolkit::Timer *timer;
        QComboBox *startList;
        QComboBox *endList;
        const QString *file;
        NamesFileWriter *writer;
    };

    // What a run needs of the window.
    struct Needs
    {
        std::function<bool(const QByteArray &request)> send; // false: the link refused it
        std::function<bool()> overSerial;
        // The serial input that came since the last read; none when the port is not open.
        std::function<std::optional<QByteArray>()> readSerial;
        // At a start: the serial input that waits and the received labels are cleared.
        std::function<void()> clearInput;
        std::function<void(const QByteArray &bytes)> showReceived;
        std::function<void(const QString &sentence)> report;
        std::function<void(LogEvent event, const QString &detail)> log;
        // The names file waits for another program to let it go; a write of it that holds names
        // supersedes one that waited.
        std::function<void(const QString &path)> fileWaits;
        std::function<void(const QString &path)> fileSuperseded;
        // A run's file is written, or its end told: a close that waited may go ahead.
        std::function<void()> ended;
    };

    NameDownloads(Controls sources, Controls destinations, ReceiveBuffer &buffer, Needs needs,
                  QObject *parent);

    void start(Kind kind);
    bool running() const;
    // Received data for the receive buffer, which is bounded: a run that loses data to the
    // bound is told.
    void keep(const QByteArray &data);
    // The runs stop where they are, writing nothing: the old files stay.
    void stop();
    bool writing() const;
    NamesFileWriter *writer(Kind kind) { return controls(kind).writer; }

private:
    Controls &controls(Kind kind) { return kind == Kind::Source ? m_sources : m_destinations; }
    void tick(Kind kind);
    void finish(Kind kind);
    void written(Kind kind);

    Controls m_sources;
    Controls m_destinations;
    ReceiveBuffer &m_buffer;
    Needs m_needs;
    NamesDownload m_runs;
};
