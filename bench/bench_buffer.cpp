// The receive buffer at its bound: the worst single append (each one drops old blocks) and the
// worst stall of the event loop while a download that finishes holding a full buffer writes its
// names file.
#include "core/namesfilewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kStallGoalMs = 20;
constexpr int kAppends = 2000;
constexpr int kRuns = 5;

QByteArray noise(qsizetype size)
{
    // The simulator's default unasked traffic: a short line, over and over.
    const QByteArray line("NOISE\r\n");
    QByteArray chunk;
    while (chunk.size() < size) {
        chunk += line;
    }
    chunk.truncate(size);
    return chunk;
}

double ms(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray chunk = noise(64 * 1024);
    ReceiveBuffer buffer;
    while (buffer.size() < ReceiveBuffer::kDefaultLimit) {
        buffer.append(chunk);
    }
    double worstAppend = 0;
    for (int i = 0; i < kAppends; ++i) {
        QElapsedTimer clock;
        clock.start();
        buffer.append(chunk);
        worstAppend = std::max(worstAppend, ms(clock));
    }

    // The names file is written where the panel writes it: beside the program.
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench-names-XXXXXX")));
    const QString path = dir.filePath(QStringLiteral("Source.txt"));
    double worstStall = 0;
    double whole = 0;
    for (int run = 0; run < kRuns; ++run) {
        // As a download start does: the last run's file goes first.
        QFile::remove(path);
        FileWorker worker;
        NamesFileWriter writer(&worker, nullptr);
        QEventLoop loop;
        QObject::connect(&writer, &NamesFileWriter::finished, &loop, &QEventLoop::quit);
        // A timer that fires on every turn of the loop: the longest gap is the longest stall.
        QElapsedTimer gap;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
            worstStall = std::max(worstStall, ms(gap));
            gap.start();
        });
        QElapsedTimer total;
        total.start();
        gap.start();
        writer.start(path, buffer);
        worstStall = std::max(worstStall, ms(gap));
        gap.start();
        probe.start();
        if (writer.busy()) {
            loop.exec();
        }
        whole = std::max(whole, ms(total));
        if (!writer.error().isEmpty()) {
            std::fprintf(stderr, "the names file was not written: %s\n",
                         qPrintable(writer.error()));
            return 1;
        }
    }
    const double mib = static_cast<double>(ReceiveBuffer::kDefaultLimit) / (1024 * 1024);
    std::printf("| receive buffer at its %.0f MiB bound: worst single append (drops old blocks) "
                "| %.3f ms | <= %.0f ms | %s |\n",
                mib, worstAppend, kStallGoalMs, worstAppend <= kStallGoalMs ? "ok" : "over");
    std::printf("| download finishing with a full buffer: worst event-loop stall while its names "
                "file is written | %.1f ms (whole write %.0f ms) | <= %.0f ms | %s |\n",
                worstStall, whole, kStallGoalMs, worstStall <= kStallGoalMs ? "ok" : "over");
    return 0;
}
