// The floor the panel's display cost is measured against: a bare window with one socket, a text
// label and a hex label the size of the panel's Receive labels, both showing the newest chunk at
// most every 40 ms. Each label is given about what it can show (a plain cut made once from the
// font), as any window that shows a router's traffic must; it has the panel's style, so the figure
// compares the displays, not the styles.
#include "app/look.h"
#include "cpu_probe.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHostAddress>
#include <QLabel>
#include <QTcpSocket>
#include <QTimer>

#include <cmath>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    const auto port = static_cast<quint16>(QCoreApplication::arguments().value(1).toUInt());
    QWidget window;
    window.resize(559, 710);
    QLabel text(&window);
    text.setGeometry(16, 120, 489, 21);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setBold(true);
    text.setFont(fixed);
    QLabel hex(&window);
    hex.setGeometry(16, 142, 487, 29);
    hex.setWordWrap(true);
    hex.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // What fills each label: a character of the text, three of the dump for each byte.
    const auto cut = [](const QLabel &label, qreal charactersPerByte) {
        const QFontMetricsF metrics(label.font());
        const qreal rows = std::ceil(label.height() / metrics.lineSpacing()) + 1;
        return qsizetype(rows * label.width() / (charactersPerByte * metrics.averageCharWidth())) +
               1;
    };
    const qsizetype textBytes = cut(text, 1);
    const qsizetype hexBytes = cut(hex, 3);
    QTcpSocket socket;
    QByteArray newest;
    QObject::connect(&socket, &QTcpSocket::connected, &CpuProbe::connected);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { newest = socket.readAll(); });
    QTimer update;
    QObject::connect(&update, &QTimer::timeout, [&] {
        if (!newest.isNull()) {
            const QByteArray chunk = std::exchange(newest, QByteArray());
            text.setText(QString::fromLatin1(chunk.first(std::min(chunk.size(), textBytes))));
            hex.setText(
                QString::fromLatin1(chunk.first(std::min(chunk.size(), hexBytes)).toHex(' ')));
        }
    });
    update.start(40);
    CpuProbe probe;
    window.show();
    socket.connectToHost(QHostAddress::LocalHost, port);
    return app.exec();
}
