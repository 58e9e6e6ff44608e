#include "core/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

QString temporarySibling(const QString &path)
{
    return path + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) +
           QStringLiteral(".tmp");
}

QString notSavedSibling(const QString &path, const QDateTime &when)
{
    const QFileInfo target(path);
    const QString suffix = target.suffix().isEmpty() ? QString() : u'.' + target.suffix();
    const QString stem = target.completeBaseName() + QStringLiteral(" (not saved ") +
                         when.toString(QStringLiteral("yyyy-MM-dd HH.mm"));
    for (int copy = 1;; ++copy) {
        const QString name =
            stem + (copy == 1 ? QString() : u' ' + QString::number(copy)) + u')' + suffix;
        const QString kept = target.dir().filePath(name);
        if (!QFileInfo::exists(kept)) {
            return QDir::toNativeSeparators(kept);
        }
    }
}

namespace {

// Whether name is one that temporarySibling() gives a file named fileName. By hand rather than by
// a regular expression (or a name filter, which makes one): this runs on the file worker, and a
// regular expression used on a thread that then ends left the process unable to end under Wine.
bool isSiblingName(const QString &name, const QString &fileName)
{
    constexpr QLatin1StringView kTail(".tmp");
    // A 32-bit number in base 36 has at most seven digits.
    constexpr qsizetype kMostDigits = 7;
    const qsizetype digits = name.size() - fileName.size() - 1 - kTail.size();
    if (digits < 1 || digits > kMostDigits || !name.startsWith(fileName) ||
        name[fileName.size()] != u'.' || !name.endsWith(kTail)) {
        return false;
    }
    const QStringView number = QStringView(name).sliced(fileName.size() + 1, digits);
    return std::all_of(number.begin(), number.end(), [](QChar ch) {
        return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z');
    });
}

} // namespace

void removeLeftoverSiblings(const QString &path)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (isSiblingName(name, target.fileName())) {
            removeUnheldFile(folder.filePath(name));
        }
    }
}

namespace {
std::atomic<std::chrono::milliseconds::rep> syncDelayMs{0};
// Only the file workers wait on these, never the window's thread.
std::mutex storageHeld;
std::condition_variable storageLetGo;
// Read without the lock first: every sync asks, and storage is held only in tests.
std::atomic_bool storageIsHeld{false};
} // namespace

void holdStorage()
{
    const std::lock_guard lock(storageHeld);
    storageIsHeld = true;
}

void releaseStorage()
{
    {
        const std::lock_guard lock(storageHeld);
        storageIsHeld = false;
    }
    storageLetGo.notify_all();
}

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
    if (storageIsHeld) {
        std::unique_lock lock(storageHeld);
        storageLetGo.wait(lock, [] { return !storageIsHeld; });
    }
}

bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error)
{
    AtomicFile file;
    return file.open(path, error) && file.write(data, error) && file.commit(error);
}
