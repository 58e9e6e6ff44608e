#pragma once

#include "core/namesfile.h"

#include <QByteArray>
#include <QString>

// State shared by the window's handlers (the download counter belongs to the names run). Received
// and sent data stay bytes, one per character.
struct Global
{
    bool blnUseTCP = false;
    QString strSourceFile;
    QString strDestinationFile;
    ReceiveBuffer strRxBuffer;
    QByteArray strCommRead;
};
