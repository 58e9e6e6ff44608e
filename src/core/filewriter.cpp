#include "core/filewriter.h"

#include <QSaveFile>

bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error)
{
    QSaveFile file(path);
    // Rename over an existing file only: never fall back to writing it in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(data.data(), data.size()) != data.size()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
