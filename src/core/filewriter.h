#pragma once

#include <QByteArrayView>
#include <QString>

// Writes data to path through a new file in the same folder that is then renamed over path, so a
// failure leaves what was at path untouched and never a half-written file. Whatever stands at
// path is replaced, a symbolic link included: the write never goes through a link to its target.
// On failure returns false with the system's reason in error ("No space left on device").
bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error);
