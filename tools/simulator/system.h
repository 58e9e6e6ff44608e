#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What the simulator needs of the system beyond Qt; the POSIX and Windows sides are in
// system_posix.cpp and system_windows.cpp.

// Whether the process may open a few more descriptors: it keeps a reserve for its own needs (and
// a sanitizer's) beside its clients.
bool descriptorFree();

// A pseudo-terminal line: the panel opens device; write sends to it.
struct PseudoTerminal
{
    QString device;
    std::function<void(const QByteArray &)> write;
};

// Makes a raw line whose far end stays open for as long as the simulator runs, so the panel may
// close and reopen it. What the panel sends arrives through received, in the event loop of
// owner's thread. No line (and why) where the system has no pseudo-terminals.
std::optional<PseudoTerminal>
openPseudoTerminal(QObject *owner, std::function<void(const QByteArray &)> received, QString *why);
