// rtrctl's pace against a local router that answers at once: a 1024-name download (1025 ticks
// of 100 ms, as the panel takes) and a file of 50 takes (one every 100 ms, and a pace after the
// last), from the first request the router saw to the program's end, and the spacing of the
// requests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kTickMs = 100.0;
constexpr double kGoalRatio = 1.002;
constexpr double kGoalSpacingMs = 5.0;

struct Measured
{
    std::vector<double> requestsMs; // when each request came, from the first
    double endMs = -1;              // when the program ended, from the first request
    int code = -1;
};

// Runs rtrctl against a router that answers every CR-ended request with a name.
Measured run(const QStringList &arguments, const QByteArray &input)
{
    QTcpServer router;
    router.listen(QHostAddress::LocalHost);
    Measured measured;
    QElapsedTimer clock;
    QObject::connect(&router, &QTcpServer::newConnection, &router, [&] {
        QTcpSocket *peer = router.nextPendingConnection();
        auto pending = std::make_shared<QByteArray>();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&, peer, pending] {
            *pending += peer->readAll();
            for (qsizetype end; (end = pending->indexOf('\r')) >= 0; pending->remove(0, end + 1)) {
                if (!clock.isValid()) {
                    clock.start();
                }
                measured.requestsMs.push_back(double(clock.nsecsElapsed()) / 1e6);
                peer->write("Name " + pending->left(end) + "\r\n");
            }
        });
    });
    QProcess ctl;
    QEventLoop loop;
    QObject::connect(&ctl, &QProcess::finished, &loop, [&](int code) {
        measured.endMs = clock.isValid() ? double(clock.nsecsElapsed()) / 1e6 : -1;
        measured.code = code;
        loop.quit();
    });
    QObject::connect(&ctl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    ctl.start(QStringLiteral(RTRCTL_PROGRAM),
              QStringList{QStringLiteral("--port"), QString::number(router.serverPort())} +
                  arguments);
    ctl.write(input);
    ctl.closeWriteChannel();
    loop.exec();
    return measured;
}

// The worst distance of a request from its 100 ms slot after the first.
double worstSpacing(const std::vector<double> &at)
{
    double worst = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        worst = std::max(worst, std::abs(at[i] - at[0] - double(i) * kTickMs));
    }
    return worst;
}

void report(const char *what, const Measured &measured, size_t requests, double ticks)
{
    if (measured.code != 0 || measured.requestsMs.size() != requests) {
        std::printf("| %s | failed (exit %d, %zu requests) | | over |\n", what, measured.code,
                    measured.requestsMs.size());
        return;
    }
    // The run's ticks, counted from the first request (the first tick).
    const double allowedMs = (ticks - 1) * kTickMs;
    const double ratio = measured.endMs / allowedMs;
    const double spacing = worstSpacing(measured.requestsMs);
    std::printf("| %s: first request to exit | %.3f s (%.4fx of %.1f s) | <= %.3fx | %s |\n", what,
                measured.endMs / 1000, ratio, allowedMs / 1000, kGoalRatio,
                ratio <= kGoalRatio ? "ok" : "over");
    std::printf("| %s: worst request off its 100 ms slot | %.1f ms | <= %.0f ms | %s |\n", what,
                spacing, kGoalSpacingMs, spacing <= kGoalSpacingMs ? "ok" : "over");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    report("rtrctl, 1024-name download over TCP",
           run({QStringLiteral("names"), QStringLiteral("sources"), QStringLiteral("1"),
                QStringLiteral("1024"), QStringLiteral("--out"),
                dir.filePath(QStringLiteral("Source.txt"))},
               {}),
           1024, 1025);
    QByteArray takes;
    for (int i = 1; i <= 50; ++i) {
        takes += QByteArray::number(i) + ' ' + QByteArray::number(51 - i) + '\n';
    }
    // The takes end a pace after the last is sent, which the link must stay up: one tick more.
    report("rtrctl, 50 takes from a file",
           run({QStringLiteral("takes"), QStringLiteral("-")}, takes), 50, 51);
    return 0;
}
