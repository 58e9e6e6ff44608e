#include "app/frmrtr.h"
#include "app/look.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) {
        QMessageBox::critical(nullptr, kErrorTitle,
                              QStringLiteral("The program's folder cannot be determined, so the "
                                             "names and list files have nowhere to go."));
        return 1;
    }
    frmRTR window(folder);
    window.show();
    return app.exec();
}
