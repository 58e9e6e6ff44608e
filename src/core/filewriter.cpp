#include "core/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <thread>

QString temporarySibling(const QString &path)
{
    return path + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) +
           QStringLiteral(".tmp");
}

void removeLeftoverSiblings(const QString &path)
{
    const QFileInfo target(path);
    // A 32-bit number in base 36 has at most seven digits.
    const QRegularExpression leftover(QStringLiteral("^%1\\.[0-9a-z]{1,7}\\.tmp$")
                                          .arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.absoluteDir();
    const QString pattern = target.fileName() + QStringLiteral(".*.tmp");
    for (const QString &name : folder.entryList({pattern}, QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch()) {
            removeUnheldFile(folder.filePath(name));
        }
    }
}

namespace {
std::atomic<std::chrono::milliseconds::rep> syncDelayMs{0};
} // namespace

void setSyncDelay(std::chrono::milliseconds delay)
{
    syncDelayMs.store(delay.count());
}

// Called by each system side before it syncs.
void waitAsStorageStalls()
{
    if (const auto ms = syncDelayMs.load(); ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error)
{
    AtomicFile file;
    return file.open(path, error) && file.write(data, error) && file.commit(error);
}
