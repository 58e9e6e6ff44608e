#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <deque>
#include <optional>
#include <vector>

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

    // True when old blocks were dropped to keep the limit. A chunk of 4 KiB or more (or of a block,
    // when blocks are smaller) is kept as it came, shared, not copied (a flood's chunks are that
    // big).
    bool append(const QByteArray &data);
    void clear();
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Whether anything was dropped since the last clear.
    bool dropped() const { return m_dropped; }
    // What is held, oldest first.
    const std::deque<QByteArray> &blocks() const { return m_blocks; }
    // The oldest byte held is not the start of a line: a drop cut one.
    bool startsMidLine() const { return m_startsMidLine; }

private:
    std::deque<QByteArray> m_blocks;
    // The newest block is one being filled, not a chunk kept as it came.
    bool m_filling = false;
    qsizetype m_size = 0;
    qsizetype m_limit;
    qsizetype m_block;
    bool m_dropped = false;
    bool m_startsMidLine = false;
};

// The names file of a receive buffer as it stood when this was made (it shares the buffer's
// blocks, so making it copies nothing), handed out in slices so that a large file need not be
// built in one go: the buffer cut at every carriage return, each piece written as it came
// followed by CR LF, the text after the last carriage return left out. After a drop that cut a
// line the file starts at the first whole line held.
class NamesFileSource
{
public:
    explicit NamesFileSource(const ReceiveBuffer &buffer);
    // False when the buffer held no whole line: then no file is written.
    bool hasFile() const { return !m_pieces.empty(); }
    bool atEnd() const { return m_next >= m_pieces.size(); }
    // The next part of the file, made from at most budget bytes of the buffer.
    QByteArray take(qsizetype budget);
    // The lines of the whole file.
    qsizetype totalLines() const { return m_totalLines; }

    // What is left of the file as names, one an entry: each line without its CR LF, and without
    // the line feed that a router ending its replies with CR LF leaves at the start of the next.
    QByteArrayList takeNames();

private:
    std::deque<QByteArray> m_blocks;
    std::vector<QByteArrayView> m_pieces;
    size_t m_next = 0;
    qsizetype m_totalLines = 0;
};
