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
    // Watches every widget of window: a window whose form fills it (a scroll area) gets no
    // paint event of its own, only its children do.
    explicit FirstPaintProbe(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_done && widget && widget->window() == m_window) {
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
    QWidget *m_window;
    bool m_done = false;
};
