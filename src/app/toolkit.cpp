#include "app/toolkit.h"

#include <QWidget>

namespace toolkit {

Timer::Timer(std::chrono::milliseconds interval, bool enabled, QObject *parent) : QTimer(parent)
{
    setTimerType(Qt::PreciseTimer);
    setInterval(interval);
    setEnabled(enabled);
}

void Timer::setEnabled(bool enabled)
{
    if (!enabled) {
        stop();
    } else if (!isActive()) {
        start();
    }
}

namespace {

QMessageBox *makeBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                     const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    // Text from the router or the system goes into these boxes: never read it as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

void messageBoxModal(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                     const QString &text)
{
    makeBox(parent, icon, title, text)->exec();
}

QMessageBox *messageBoxLater(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                             const QString &text)
{
    if (parent) {
        for (QMessageBox *open : parent->findChildren<QMessageBox *>()) {
            if (open->isVisible() && open->text() == text) {
                return nullptr;
            }
        }
    }
    QMessageBox *box = makeBox(parent, icon, title, text);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

} // namespace toolkit
