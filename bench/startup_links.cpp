// A yardstick: the bare window with what any program that speaks TCP and a serial line loads, a
// socket and a serial port (neither opened), so that the libraries' own cost is seen apart.
#include "startup_probe.h"

#include <QSerialPort>
#include <QTcpSocket>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(559, 710);
    QTcpSocket socket;
    QSerialPort port;
    FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}
