#pragma once

#include <QByteArrayView>
#include <QString>

// Writes data to path through a temporary file in the same folder that is then renamed over the
// old file, so a failure leaves the old file whole (or no file) and never a half-written one.
// On failure returns false with the reason in error.
bool writeFileAtomically(const QString &path, QByteArrayView data, QString *error);
