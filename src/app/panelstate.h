#pragma once

#include "core/receivebuffer.h"

#include <QByteArray>
#include <QString>

// State shared by the window's handlers (the download counter belongs to the names run). Received
// and sent data stay bytes, one per character.
struct PanelState
{
    bool useTcp = false;
    QString sourceFile;
    QString destinationFile;
    ReceiveBuffer receiveBuffer;
};
