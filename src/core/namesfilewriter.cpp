#include "core/namesfilewriter.h"

NamesFileWriter::NamesFileWriter(FileWorker *worker, QObject *parent)
    : QObject(parent), m_worker(worker)
{
    connect(m_worker, &FileWorker::finished, this, &NamesFileWriter::onWorkFinished);
}

void NamesFileWriter::start(const QString &path, const ReceiveBuffer &buffer)
{
    cancel();
    m_path = path;
    m_error.clear();
    m_waiting = false;
    auto source = std::make_shared<NamesFileSource>(buffer);
    // What came back, whether or not the file can be written.
    m_lines = source->totalLines();
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    // Even with no file to write this goes through the worker, which says what stands at the
    // path, and results come in the order asked.
    m_writing = m_worker->writeNamesFile(path, std::move(source), m_cancelled);
}

void NamesFileWriter::cancel()
{
    if (m_cancelled) {
        m_cancelled->store(true);
        m_cancelled.reset();
    }
    m_writing = 0;
}

void NamesFileWriter::onWorkFinished(FileWorker::Ticket ticket, const FileWorkResult &result)
{
    if (ticket == m_writing) {
        m_writing = 0;
        m_cancelled.reset();
        m_error = result.error;
        m_leftAtPath = result.left;
        m_waiting = !result.waiting.isEmpty();
        Q_EMIT finished();
    }
}
