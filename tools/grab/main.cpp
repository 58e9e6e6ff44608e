// Pictures of the panel for comparing its look before and after a change: the window in both
// connection modes, and every list's opened popup, with the list enabled and disabled.
// rtrgrab FOLDER writes PNG files there; run it offscreen.
// rtrgrab --centres prints each control's name and the centre of it in the window's client area,
// one control a line ("cmdTake 459 454"), for scripts that click the panel.
#include "app/frmrtr.h"
#include "app/look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool save(QWidget *widget, const QString &path)
{
    if (!widget->grab().save(path, "PNG")) {
        std::fprintf(stderr, "rtrgrab: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtrgrab FOLDER | rtrgrab --centres\n");
        return 2;
    }
    if (qstrcmp(argv[1], "--centres") == 0) {
        QTemporaryDir files;
        frmRTR window(files.path());
        for (const QWidget *control : window.findChildren<QWidget *>()) {
            if (!control->objectName().isEmpty()) {
                const QPoint centre = control->mapTo(&window, control->rect().center());
                std::printf("%s %d %d\n", qPrintable(control->objectName()), centre.x(),
                            centre.y());
            }
        }
        return 0;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir files;
    frmRTR window(files.path());
    window.show();
    QApplication::processEvents();
    bool ok = save(&window, out.filePath(QStringLiteral("window-tcp.png")));
    for (const bool serial : {false, true}) {
        window.findChild<QCheckBox *>(QStringLiteral("chkCom(1)"))->setChecked(serial);
        QApplication::processEvents();
        if (serial) {
            ok = save(&window, out.filePath(QStringLiteral("window-serial.png"))) && ok;
        }
        for (QComboBox *list : window.findChildren<QComboBox *>()) {
            const QString name = QStringLiteral("%1-%2-%3")
                                     .arg(serial ? QStringLiteral("serial") : QStringLiteral("tcp"),
                                          list->objectName(),
                                          list->isEnabled() ? QStringLiteral("enabled")
                                                            : QStringLiteral("disabled"));
            list->showPopup();
            QApplication::processEvents();
            QWidget *popup = list->view()->window();
            ok = save(popup, out.filePath(name + QStringLiteral(".png"))) && ok;
            std::printf("%s popup %s, %s\n", qPrintable(name),
                        popup->isVisible() ? "shown" : "not shown",
                        popup->isEnabled() ? "enabled" : "disabled");
            list->hidePopup();
            QApplication::processEvents();
        }
    }
    return ok ? 0 : 1;
}
