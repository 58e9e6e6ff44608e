#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// How the simulator misbehaves on purpose.
struct FaultOptions
{
    int chunk = 0;         // answer in pieces of this many bytes (0: whole)
    int chunkPauseMs = 20; // pause between pieces
    int delayMs = 0;       // answer this late
    int closeAfter = 0;    // close the connection after this many commands (0: never)
    bool silent = false;   // answer nothing
};

// Everything that goes out on one connection or line, in order, with the faults applied.
class Outbox : public QObject
{
    Q_OBJECT
public:
    using Writer = std::function<void(const QByteArray &)>;
    using Closer = std::function<void()>;
    Outbox(const FaultOptions &faults, Writer write, Closer close, QObject *parent);

    void reply(const QByteArray &bytes);
    // Unasked traffic goes out at once, ahead of delayed replies.
    void unasked(const QByteArray &bytes) { m_write(bytes); }
    void closeWhenSent();

private:
    struct Item
    {
        qint64 due;
        QByteArray bytes;
        bool close = false;
    };
    void pump();

    FaultOptions m_faults;
    Writer m_write;
    Closer m_close;
    std::deque<Item> m_items;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
