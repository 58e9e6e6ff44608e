#pragma once

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// Visible message boxes, newest last.
QList<QMessageBox *> openMessageBoxes();
// Closes every open message box; returns their texts.
QStringList closeMessageBoxes();
// Closes the next modal box that opens while the caller's handler waits in it, keeping its text.
void closeNextModalBox(QString *text, QString *title = nullptr, QMessageBox::Icon *icon = nullptr);

// Waits for the server's next connection and returns it (parented to the server).
QTcpSocket *nextPeer(QTcpServer &server);

} // namespace testsupport
