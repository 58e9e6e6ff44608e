// The panel as an operator runs it, connected to the router whose TCP port is the argument.
#include "app/frmrtr.h"
#include "app/look.h"
#include "cpu_probe.h"
#include "links/tcpcontrol.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    const QTemporaryDir files;
    frmRTR window(files.path());
    CpuProbe probe;
    window.show();
    QObject::connect(window.internals().tcp, &TcpControl::connected, &CpuProbe::connected);
    window.findChild<QLineEdit *>(QStringLiteral("txtPort"))
        ->setText(QCoreApplication::arguments().value(1));
    window.findChild<QPushButton *>(QStringLiteral("cmdConnect"))->click();
    return app.exec();
}
