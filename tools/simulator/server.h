#pragma once

#include "simulator.h"

#include <QHostAddress>
#include <QString>

#include <optional>

// The simulator's links: each ends the program with one sentence when it cannot be opened.
// Listens for clients on address, on port or else on 23 (a free port when 23 cannot be had).
void listenTcp(Simulator &sim, const QHostAddress &address, std::optional<quint16> port);
// Opens a serial device with the settings' text ("9600,N,8,1").
void openSerial(Simulator &sim, const QString &device, const QString &settingsText);
// Makes a pseudo-terminal pair and says the device the panel opens.
void openPty(Simulator &sim);
