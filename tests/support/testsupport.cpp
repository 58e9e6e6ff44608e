/*
 * Lets tests answer message boxes and accept TCP peers. Boxes already showing are found among the
 * top-level widgets and closed directly. One that will block its caller is answered by a timer
 * started beforehand, which the box's own event loop keeps running.
 */
#include "testsupport.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace testsupport {

QList<QMessageBox *> openMessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
            boxes.append(box);
        }
    }
    return boxes;
}

QStringList closeMessageBoxes()
{
    QStringList texts;
    for (QMessageBox *box : openMessageBoxes()) {
        texts.append(box->text());
        box->close();
    }
    return texts;
}

// Returns at once, so it is called before the box opens; the pointers must stay valid until the
// polling ends.
void closeNextModalBox(QString *text, QString *title, QMessageBox::Icon *icon)
{
    // Polls from inside the box's own event loop; gives up after a while so a missing box cannot
    // hang the test.
    auto *poll = new QTimer(qApp);
    // Shared, because the lambda's own copies are const.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            *text = box->text();
            if (title) {
                *title = box->windowTitle();
            }
            if (icon) {
                *icon = box->icon();
            }
            box->done(QMessageBox::Ok);
        }
        // The 501st miss ends the polling, after about 5 seconds at 10 ms a tick.
        if (box || ++*tries > 500) {
            poll->deleteLater();
            poll->stop();
        }
    });
    poll->start(10);
}

QTcpSocket *nextPeer(QTcpServer &server)
{
    // A connection already queued has had its signal, so waiting for another would time out.
    if (!server.hasPendingConnections()) {
        QSignalSpy spy(&server, &QTcpServer::newConnection);
        if (!spy.wait(5000)) {
            return nullptr;
        }
    }
    return server.nextPendingConnection();
}

} // namespace testsupport
