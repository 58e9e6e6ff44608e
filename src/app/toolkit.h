#pragma once

#include <QMessageBox>
#include <QTimer>

class QWidget;

namespace toolkit {

// Layout is designed in twips; 15 twips make one pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;
constexpr int px(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

// A timer that Enabled starts and stops. Enabling a running timer leaves its phase alone, so a
// setting applied twice does not push the next tick back.
class Timer : public QTimer
{
    Q_OBJECT
public:
    Timer(std::chrono::milliseconds interval, bool enabled, QObject *parent);
    void setEnabled(bool enabled);
};

// Modal: returns when the operator has closed the box.
void messageBoxModal(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                     const QString &text);

// Shows the box without waiting for it, so timers keep their pace while it is open. A box with the
// same text that is still open is not shown again (null then).
QMessageBox *messageBoxLater(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                             const QString &text);

} // namespace toolkit
