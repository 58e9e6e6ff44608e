#pragma once

#include <QByteArray>
#include <QString>

// State shared by the window's handlers. Received and sent data stay bytes, one per character.
struct Global
{
    bool blnUseTCP = false;
    qint16 intDownloadIndex = 0;
    QString strSourceFile;
    QString strDestinationFile;
    QByteArray strRxBuffer;
    QByteArray strCommRead;
};
