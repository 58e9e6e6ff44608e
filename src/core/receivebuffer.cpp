#include "core/receivebuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// The most blocks a chunk kept whole may span.
constexpr qsizetype kSharedBlocks = 4;
// A chunk this big is kept whole even when it is less than a block: a flood comes in socket
// reads of this size or more, and copying each into a block cost more than the rest of keeping
// it, while what a kept chunk needs beside its bytes is a few tens of bytes (about 1 % of it).
constexpr qsizetype kSharedFrom = 4096;

// A names reply's lines end with a carriage return; the file gets a line feed after each.
constexpr char kReplyLineEnd = '\r';

// Copies text to out, a line feed after each carriage return; returns the end of what it wrote.
char *expandLines(QByteArrayView text, char *out)
{
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        const auto *cr =
            static_cast<const char *>(std::memchr(at, kReplyLineEnd, size_t(end - at)));
        const char *const stop = cr ? cr + 1 : end;
        std::memcpy(out, at, size_t(stop - at));
        out += stop - at;
        if (cr) {
            *out++ = '\n';
        }
        at = stop;
    }
    return out;
}

// The pieces of the held bytes that go into the names file: from the first whole line (after a
// drop that cut one) to the last carriage return.
template <typename Visit>
void forEachFilePiece(const std::deque<QByteArray> &blocks, bool startsMidLine, Visit visit)
{
    // The last block holding a carriage return, and where in it.
    auto last = blocks.rend();
    qsizetype lastAt = -1;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if ((lastAt = it->lastIndexOf(kReplyLineEnd)) >= 0) {
            last = it;
            break;
        }
    }
    if (last == blocks.rend()) {
        return;
    }
    const auto lastBlock = std::prev(last.base());
    bool skipping = startsMidLine;
    for (auto it = blocks.begin(); it != std::next(lastBlock); ++it) {
        QByteArrayView piece = *it;
        if (it == lastBlock) {
            piece = piece.first(lastAt + 1);
        }
        if (skipping) {
            const qsizetype cr = piece.indexOf(kReplyLineEnd);
            if (cr < 0) {
                continue;
            }
            skipping = false;
            piece = piece.sliced(cr + 1);
        }
        if (!piece.isEmpty()) {
            visit(piece);
        }
    }
}

// A reply's line end is a carriage return, often followed by a line feed: either way what follows
// starts a whole line.
bool endsLine(QByteArrayView bytes)
{
    return bytes.endsWith(kReplyLineEnd) || bytes.endsWith("\r\n");
}

} // namespace

ReceiveBuffer::ReceiveBuffer(qsizetype limit, qsizetype block)
    : m_limit(limit), m_block(std::max<qsizetype>(block, 1))
{}

bool ReceiveBuffer::append(const QByteArray &chunk)
{
    // Shared only when it owns its bytes and holds little unused room, so that memory still
    // follows the bytes held, and when it is at most a few blocks, so that a drop still takes
    // little more than it must. The block being filled is closed at its size first.
    const bool shared =
        chunk.size() >= std::min(m_block, kSharedFrom) && chunk.size() <= kSharedBlocks * m_block &&
        chunk.capacity() >= chunk.size() && chunk.capacity() - chunk.size() <= chunk.size() / 8;
    if (shared) {
        if (std::exchange(m_filling, false)) {
            m_blocks.back().squeeze();
        }
        m_blocks.push_back(chunk);
        m_size += chunk.size();
    }
    for (QByteArrayView data = shared ? QByteArrayView() : QByteArrayView(chunk);
         !data.isEmpty();) {
        if (!m_filling || m_blocks.back().size() >= m_block) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(m_block);
            m_filling = true;
        }
        QByteArray &tail = m_blocks.back();
        const qsizetype take = std::min(m_block - tail.size(), data.size());
        tail.append(data.first(take));
        m_size += take;
        data = data.sliced(take);
    }
    bool dropping = false;
    while (m_size > m_limit && (m_blocks.size() > 1 || m_blocks.front().size() > m_block)) {
        QByteArray &oldest = m_blocks.front();
        // A chunk kept whole loses a block's worth at a time, as the blocks it would have filled
        // would (what stays of it is copied: this happens only past the bound).
        const qsizetype gone = std::min(oldest.size(), m_block);
        m_startsMidLine = !endsLine(QByteArrayView(oldest).first(gone));
        if (gone < oldest.size()) {
            oldest = oldest.sliced(gone);
        } else {
            m_blocks.pop_front();
        }
        m_size -= gone;
        dropping = true;
    }
    m_dropped = m_dropped || dropping;
    return dropping;
}

void ReceiveBuffer::clear()
{
    m_blocks.clear();
    m_filling = false;
    m_size = 0;
    m_dropped = false;
    m_startsMidLine = false;
}

NamesFileSource::NamesFileSource(const ReceiveBuffer &buffer) : m_blocks(buffer.blocks())
{
    forEachFilePiece(m_blocks, buffer.startsMidLine(), [this](QByteArrayView piece) {
        m_pieces.push_back(piece);
        m_totalLines += piece.count(kReplyLineEnd);
    });
}

QByteArray NamesFileSource::take(qsizetype budget)
{
    // At least one piece, so that a budget smaller than a piece still makes progress.
    qsizetype source = 0;
    qsizetype lines = 0;
    size_t end = m_next;
    for (; end < m_pieces.size() && (source == 0 || source + m_pieces[end].size() <= budget);
         ++end) {
        source += m_pieces[end].size();
        lines += m_pieces[end].count(kReplyLineEnd);
    }
    QByteArray slice(source + lines, Qt::Uninitialized);
    char *out = slice.data();
    for (size_t i = m_next; i < end; ++i) {
        out = expandLines(m_pieces[i], out);
    }
    m_next = end;
    return slice;
}

QByteArrayList NamesFileSource::takeNames()
{
    QByteArrayList names;
    QByteArray line;
    for (; m_next < m_pieces.size(); ++m_next) {
        QByteArrayView piece = m_pieces[m_next];
        for (qsizetype end; (end = piece.indexOf(kReplyLineEnd)) >= 0;
             piece = piece.sliced(end + 1)) {
            line += piece.first(end);
            names.append(line.startsWith('\n') ? line.sliced(1) : line);
            line.clear();
        }
        line += piece;
    }
    return names;
}
