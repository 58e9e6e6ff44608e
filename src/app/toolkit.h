#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSize>
#include <QTimer>

class QWidget;

namespace toolkit {

// Layout is designed in twips; 15 twips make one pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// The client size of a window whose content is `design`, on a screen with `room` for it (the
// available area less the window's frame): the design's size wherever it fits; where it does not,
// what fits, with scroll bars of `scrollBarExtent` pixels where the content overflows.
QSize fittedClientSize(QSize design, QSize room, int scrollBarExtent);

// A timer that Enabled starts and stops. Enabling a running timer leaves its phase alone, so a
// setting applied twice does not push the next tick back.
class Timer : public QTimer
{
    Q_OBJECT
public:
    Timer(std::chrono::milliseconds interval, bool enabled, QObject *parent);
    void setEnabled(bool enabled);
};

// A command button that Enter and Return press, as Space does, once per key press: a key held
// down does not repeat a command.
class Button : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A label whose text the mouse selects and Ctrl+C or its menu copies. A click gives it the
// keyboard, which it then shows with a focus mark; Tab passes it by.
class SelectableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SelectableLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Whether a box takes the keyboard: one that answers what the operator just did does; one that
// the panel opens on its own must not take a key meant for the window.
enum class BoxFocus { Take, Leave };

// Modal: returns when the operator has closed the box.
void messageBoxModal(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                     const QString &text);

// Shows the box without waiting for it, so timers keep their pace while it is open. A box with the
// same text that is still open is not shown again (null then). Boxes that are open at once stand
// a little apart, so that closing one shows that it went.
QMessageBox *messageBoxLater(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                             const QString &text, BoxFocus focus = BoxFocus::Take);

} // namespace toolkit
