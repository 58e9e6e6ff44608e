#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Each byte's code in upper-case hex without leading zeros, followed by two spaces:
// "A\r" gives "41  D  ". Linear in the input; no length limit.
QByteArray hexDump(QByteArrayView text);
