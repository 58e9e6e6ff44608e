#include "app/toolkit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWidget>

#include <algorithm>

namespace toolkit {

QSize fittedClientSize(QSize design, QSize room, int scrollBarExtent)
{
    bool across = design.width() > room.width();
    bool down = design.height() > room.height();
    // A scroll bar for one direction takes room from the other.
    down = down || (across && design.height() + scrollBarExtent > room.height());
    across = across || (down && design.width() + scrollBarExtent > room.width());
    return {std::min(design.width() + (down ? scrollBarExtent : 0), room.width()),
            std::min(design.height() + (across ? scrollBarExtent : 0), room.height())};
}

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

void Button::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat()) {
        click();
    }
    event->accept();
}

SelectableLabel::SelectableLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
}

void SelectableLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

namespace {

// How far each box that opens while others are open stands from the last one.
constexpr int kCascadePixels = 24;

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
                             const QString &text, BoxFocus focus)
{
    int open = 0;
    if (parent) {
        for (QMessageBox *shown : parent->findChildren<QMessageBox *>()) {
            if (!shown->isVisible()) {
                continue;
            }
            if (shown->text() == text) {
                return nullptr;
            }
            ++open;
        }
    }
    QMessageBox *box = makeBox(parent, icon, title, text);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating, focus == BoxFocus::Leave);
    box->show();
    if (open > 0) {
        box->move(box->pos() + QPoint(open, open) * kCascadePixels);
    }
    return box;
}

} // namespace toolkit
