#pragma once

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSize>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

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

// Whether a style is the panel's classic one, on its own or under the focus marks' proxy.
bool isPanelStyle(const QStyle *style);

// Gives the application the classic style's focus marks at any scale, when the classic style is
// its style: Qt draws their dots one device pixel wide, so that at 200 % a mark is half as thick
// as at 100 %. Once is enough; called again, it changes nothing.
void scaleFocusMarks();

// Marks a widget that the panel's classic style paints whole (every pixel of its rectangle: a
// button, a text box) as opaque, so that a change beneath or beside it does not have it painted
// again. In another style (-style on the command line) it may leave corners to what is behind;
// at a fractional scale, edges: there it is not marked.
void markOpaqueInClassicStyle(QWidget *widget);

// A command button that Enter and Return press, as Space does, once per key press: a key held
// down does not repeat a command.
class Button : public QPushButton
{
    Q_OBJECT
public:
    Button(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
};

// A label whose text the mouse selects and Ctrl+C or its menu copies. A click gives it the
// keyboard, which it then shows with a focus mark; Tab passes it by.
// The toolkit's selectable label keeps a text document that it lays out again on every new text
// and that paints twice for each; a traffic label gets a new text up to 25 times a second. So it
// is selectable only while it can be used so: while the pointer is over it, while it has the
// keyboard, while its menu is open. Otherwise it draws its text itself, exactly as the document
// would (the same lines and tab stops), so that nothing moves when the pointer comes.
class SelectableLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SelectableLabel(const QString &text, QWidget *parent = nullptr);

    bool selectable() const { return textInteractionFlags() & Qt::TextSelectableByMouse; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setSelectable(bool selectable);
    void dropSelectionWhenUnused();
    std::unique_ptr<QTextLayout> layOut(QSize area) const;
    void drawText(QPainter &painter);

    bool m_menuOpen = false;
    // The lines drawText laid out, kept while the text, the area and the font stand: a label is
    // painted again with no new text when something over it or beside it is.
    struct Laid
    {
        QString text;
        QSize area;
        bool wrap;
        QFont font;
        std::unique_ptr<QTextLayout> layout;
    };
    std::optional<Laid> m_laid;
};

// Tells when a screen reader starts or stops listening, so that what is built only for one can
// be left unbuilt the rest of the time.
class ScreenReaderWatch : public QAccessible::ActivationObserver
{
public:
    explicit ScreenReaderWatch(std::function<void(bool listening)> changed);
    ~ScreenReaderWatch() override;
    ScreenReaderWatch(const ScreenReaderWatch &) = delete;
    ScreenReaderWatch &operator=(const ScreenReaderWatch &) = delete;

    bool listening() const { return m_listening; }
    void accessibilityActiveChanged(bool active) override;

private:
    std::function<void(bool)> m_changed;
    bool m_listening;
};

// Whether a box takes the keyboard: one that answers what the operator just did does, and holds
// the window until it is answered (modal), so that a repeated click cannot stack another; one
// that the panel opens on its own must not take a key meant for the window.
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
