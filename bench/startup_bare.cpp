// The yardstick: a Qt program that shows one empty window.
#include "startup_probe.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(559, 710);
    FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}
