#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace testsupport {

// The whole content of a file, or an empty optional when there is no such file.
inline std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace testsupport
