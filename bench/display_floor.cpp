// The floor the panel's display cost is measured against: a bare window with one socket and one
// label, the label showing the newest chunk at most every 40 ms. It has the panel's style, so the
// figure compares the displays, not the styles.
#include "app/look.h"
#include "cpu_probe.h"

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QTcpSocket>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    const auto port = static_cast<quint16>(QCoreApplication::arguments().value(1).toUInt());
    QWidget window;
    window.resize(559, 710);
    QLabel label(&window);
    label.setGeometry(8, 8, 543, 60);
    QTcpSocket socket;
    QByteArray newest;
    QObject::connect(&socket, &QTcpSocket::connected, &CpuProbe::connected);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { newest = socket.readAll(); });
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, [&] {
        if (!newest.isNull()) {
            label.setText(QString::fromLatin1(std::exchange(newest, QByteArray())));
        }
    });
    update.start(40);
    CpuProbe probe;
    window.show();
    socket.connectToHost(QHostAddress::LocalHost, port);
    return app.exec();
}
