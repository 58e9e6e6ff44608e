// A second yardstick: a window that shows one line of text, so it pays for the font set-up that
// any window with text pays.
#include "startup_probe.h"

#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(559, 710);
    QLabel label(QStringLiteral("Connection Status"), &window);
    FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}
