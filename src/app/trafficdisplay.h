#pragma once

#include "app/toolkit.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

class ChunkBox;
class QLabel;
class QTimer;

// The window's Transmit and Receive areas: each label is given only what its area shows of a
// chunk, and named for a screen reader when one listens; unasked traffic reaches the Receive
// area at most at a screen's rate.
class TrafficDisplay : public QObject
{
    Q_OBJECT
public:
    struct Areas
    {
        QLabel *sentText;
        QLabel *sentHex;
        QLabel *receivedText;
        QLabel *receivedHex;
        ChunkBox *lastChunk; // the text box that holds the newest chunk whole, up to its bound
    };
    // The text box holds a received chunk whole up to this, the most a classic text box holds:
    // far more than any reply, and a bound on what a flood can make it hold.
    static constexpr qsizetype kWholeChunkBound = 65535;

    TrafficDisplay(const Areas &areas, QObject *parent);

    void showSent(const QByteArray &bytes);
    void showReceived(const QByteArray &bytes);
    // Unasked traffic: the last chunk of each interval, so that a trickling or flooding router
    // does not lay out and repaint the labels more often than they can be seen. What the Receive
    // area shows after each update is what showReceived would show.
    void showArrival(const QByteArray &bytes);
    // Blanks the received labels; an update still due reaches only the text box.
    void clearReceived();

private:
    // Gives the labels the names a screen reader reads, for what they show now: names are kept
    // up only while one listens.
    void nameShown();

    Areas m_areas;
    QTimer *m_nextUpdate; // shows the chunk that is due once the interval has passed
    QByteArray m_dueChunk;
    QElapsedTimer m_sinceReceivedShown;
    // The chunks the areas show, for a screen reader that starts listening.
    QByteArray m_sentChunk;
    QByteArray m_receivedChunk;
    toolkit::ScreenReaderWatch m_screenReader{[this](bool listening) {
        if (listening) {
            nameShown();
        }
    }};
};
