#include "core/namesfilewriter.h"

NamesFileWriter::NamesFileWriter(QObject *parent) : QObject(parent)
{
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        if (step()) {
            Q_EMIT finished();
        }
    });
}

NamesFileWriter::~NamesFileWriter()
{
    while (busy() && !step()) {
    }
}

void NamesFileWriter::start(const QString &path, const ReceiveBuffer &buffer)
{
    cancel();
    m_path = path;
    m_error.clear();
    m_lines = 0;
    m_source.emplace(buffer);
    m_hadFile = m_source->hasFile();
    if (!m_hadFile) {
        m_source.reset();
        Q_EMIT finished();
        return;
    }
    QString why;
    if (!m_file.open(path, &why)) {
        end(why);
        Q_EMIT finished();
        return;
    }
    if (step()) {
        Q_EMIT finished();
    } else {
        m_turn.start();
    }
}

void NamesFileWriter::cancel()
{
    m_turn.stop();
    m_file.cancel();
    m_source.reset();
}

bool NamesFileWriter::step()
{
    QString why;
    if (!m_file.write(m_source->take(kSlice), &why)) {
        end(why);
        return true;
    }
    if (!m_source->atEnd()) {
        return false;
    }
    end(m_file.commit(&why) ? QString() : why);
    return true;
}

void NamesFileWriter::end(const QString &error)
{
    m_turn.stop();
    m_error = error;
    m_lines = m_source->lines();
    m_source.reset();
    m_file.cancel();
}
