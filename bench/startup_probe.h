#pragma once

// Reports when a window's first paint has finished, children included, with the process's peak
// memory so far, and quits.
#include "peakmemory.h"

#include <QApplication>
#include <QEvent>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

class FirstPaintProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            // Queued: runs once the whole window has been painted and flushed.
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("shown %lld\n", peakKiB());
                    std::fflush(stdout);
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};
