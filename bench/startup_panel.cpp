// The panel's start-up, as main() does it, up to the first shown window.
#include "app/frmrtr.h"
#include "app/look.h"
#include "startup_probe.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    frmRTR window(QCoreApplication::applicationDirPath());
    FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}
