#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <optional>

// The names file for a download's buffer: the buffer cut at every carriage return, each piece
// written as it came followed by CR LF, the text after the last carriage return left out. Empty
// when the buffer holds no carriage return, in which case no file is written.
std::optional<QByteArray> namesFileContents(QByteArrayView buffer);

// The receive buffer: what the router sent since the last download start, in arrival order.
// Only a running download reads it, and a names run needs kilobytes, but a router that talks
// without end must not use up the memory: it holds at most its limit, in blocks, and past the
// limit whole blocks go from the oldest end. Each block is filled before the next is begun, so
// its memory follows the bytes held, not the number of arrivals.
class ReceiveBuffer
{
public:
    static constexpr qsizetype kDefaultLimit = qsizetype(16) * 1024 * 1024;
    static constexpr qsizetype kDefaultBlock = qsizetype(64) * 1024;

    explicit ReceiveBuffer(qsizetype limit = kDefaultLimit, qsizetype block = kDefaultBlock);

    // True when old blocks were dropped to keep the limit.
    bool append(QByteArrayView data);
    void clear();
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Whether anything was dropped since the last clear.
    bool dropped() const { return m_dropped; }
    // Every byte held, in one array (a copy).
    QByteArray bytes() const;

    // The names file for what is held. After a drop the oldest line held is cut, so the file
    // starts at its first whole line.
    std::optional<QByteArray> namesFileContents() const;
    qsizetype namesLineCount() const;

private:
    std::deque<QByteArray> m_blocks;
    qsizetype m_size = 0;
    qsizetype m_limit;
    qsizetype m_block;
    bool m_dropped = false;
};
