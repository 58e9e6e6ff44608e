#include "core/filewriter.h"

#include <QRandomGenerator>

QString temporarySibling(const QString &path)
{
    return path + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) +
           QStringLiteral(".tmp");
}

bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error)
{
    AtomicFile file;
    return file.open(path, error) && file.write(data, error) && file.commit(error);
}
