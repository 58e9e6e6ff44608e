// A full 1024-name source download against a local router that answers every request: the time
// from the click to the written file against the 102.5 s that 1025 ticks of 100 ms take.
#include "app/frmrtr.h"
#include "app/look.h"
#include "peakmemory.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

constexpr double kAllowedSeconds = 102.5;
// At this ratio the run may take 102.5 * 1.002 = 102.705 s, about 0.2 s over the ticks themselves.
constexpr double kGoalRatio = 1.002;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    // The router lives on the same event loop as the window, so its handlers must return quickly
    // or they would delay the ticks being timed.
    QTcpServer router;
    router.listen(QHostAddress::LocalHost);
    QObject::connect(&router, &QTcpServer::newConnection, &router, [&router] {
        QTcpSocket *peer = router.nextPendingConnection();
        // Holds the unfinished tail of a request between reads, as TCP may split one anywhere; the
        // handler's copy of the pointer keeps it alive.
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, pending] {
            *pending += peer->readAll();
            qsizetype end;
            while ((end = pending->indexOf('\r')) >= 0) {
                // Skips the three-character command and echoes the rest: for ".RS12\r" end is 5,
                // so mid(3, 2) gives "12".
                peer->write("Source name " + pending->mid(3, end - 3) + "\r\n");
                // The carriage return must go too, or the loop would find it again at index 0 and
                // never end.
                pending->remove(0, end + 1);
            }
        });
    });

    QTemporaryDir dir;
    frmRTR window(dir.path());
    window.show();
    window.findChild<QLineEdit *>(QStringLiteral("txtPort"))
        ->setText(QString::number(router.serverPort()));
    window.findChild<QPushButton *>(QStringLiteral("cmdConnect"))->click();

    auto *status = window.findChild<QLabel *>(QStringLiteral("lblStat"));
    auto *ticks = window.internals().sourceTimer;
    QElapsedTimer clock;
    QTimer poll;
    bool started = false;
    double seconds = -1; // the run's time, once its ticks have stopped
    // Each pass moves the run on by state: connected, ticks stopped, file written. The click must
    // start the tick timer before it returns, as the same pass goes on to test it.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!started && status->text() == QStringLiteral("Connected")) {
            started = true;
            window.findChild<QComboBox *>(QStringLiteral("cmbSrcEnd"))->setCurrentIndex(1023);
            clock.start();
            window.findChild<QPushButton *>(QStringLiteral("cmdSrcDownload"))->click();
        }
        // The negative value lets the time be taken only once, so waiting for the file worker adds
        // nothing to it.
        if (started && !ticks->isActive() && seconds < 0) {
            seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        }
        // The file is counted once the file worker has written it.
        if (seconds >= 0 && !window.internals().sourceWriter->busy()) {
            QFile file(window.panelState().sourceFile);
            file.open(QIODevice::ReadOnly);
            const qsizetype lines = file.readAll().count('\r');
            const double ratio = seconds / kAllowedSeconds;
            std::printf("| 1024-name download over TCP (%lld lines) | %.3f s (%.4fx of %.1f s) | "
                        "<= %.3fx | %s |\n",
                        static_cast<long long>(lines), seconds, ratio, kAllowedSeconds, kGoalRatio,
                        ratio <= kGoalRatio ? "ok" : "over");
            std::printf("| peak memory during the download | %.1f MiB | | |\n",
                        static_cast<double>(peakKiB()) / 1024);
            app.quit();
        }
    });
    // Polling every millisecond keeps the error in the measured time small against the 0.2 s of
    // slack.
    poll.start(1);
    return app.exec();
}
