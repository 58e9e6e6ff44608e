#pragma once

// Answers each line on standard input with the processor time the process has used so far, in
// seconds (user and system), so that a benchmark reads two programs' figures at the same moment.
#include <QObject>
#include <QSocketNotifier>

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

class CpuProbe : public QObject
{
public:
    explicit CpuProbe(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&m_input, &QSocketNotifier::activated, this, [this] {
            char buffer[64];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                m_input.setEnabled(false); // the benchmark has gone
                return;
            }
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const auto seconds = [](const timeval &t) {
                return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
            };
            std::printf("cpu %.6f\n", seconds(usage.ru_utime) + seconds(usage.ru_stime));
            std::fflush(stdout);
        });
    }

    // Said once the program's link is up.
    static void connected()
    {
        std::printf("connected\n");
        std::fflush(stdout);
    }

private:
    QSocketNotifier m_input{STDIN_FILENO, QSocketNotifier::Read};
};
