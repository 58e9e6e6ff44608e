#include "app/toolkit.h"

#include "app/look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

bool paintsWhole(const QWidget *widget)
{
    // At a fractional scale (150 %) a widget's edge cuts device pixels that it does not paint:
    // marked opaque, nothing else did either, and scrolling left there what had been before.
    const qreal scale = widget->devicePixelRatioF();
    return scale == std::floor(scale) && isPanelStyle(widget->style());
}

// The classic style with its focus mark drawn in dots of as many device pixels as the scale.
class FocusMarkStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *focus = qstyleoption_cast<const QStyleOptionFocusRect *>(option);
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        if (element != PE_FrameFocusRect || !focus || scale <= 1) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // As the classic style draws it: shown once the keyboard has moved the focus, in the
        // background's opposite colour, a one-pixel line of alternate dots on each side.
        if (!(focus->state & State_KeyboardFocusChange) &&
            !proxy()->styleHint(SH_UnderlineShortcut, option, widget)) {
            return;
        }
        const QColor background = focus->backgroundColor.isValid() ? focus->backgroundColor
                                                                   : painter->background().color();
        const QColor dot(background.red() ^ 0xff, background.green() ^ 0xff,
                         background.blue() ^ 0xff);
        // Each dot a pixel of the window's own coordinates, which the scale enlarges.
        const QRect r = focus->rect;
        const auto place = [&](int x, int y) {
            if ((x - r.left() + y - r.top()) % 2 == 0) {
                painter->fillRect(x, y, 1, 1, dot);
            }
        };
        for (int x = r.left(); x <= r.right(); ++x) {
            place(x, r.top());
            place(x, r.bottom());
        }
        for (int y = r.top() + 1; y < r.bottom(); ++y) {
            place(r.left(), y);
            place(r.right(), y);
        }
    }
};

// Marks a widget again when it moves to a screen of another scale.
class ScaleWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ScreenChangeInternal) {
            auto *widget = static_cast<QWidget *>(watched);
            widget->setAttribute(Qt::WA_OpaquePaintEvent, paintsWhole(widget));
        }
        return false;
    }
};

} // namespace

bool isPanelStyle(const QStyle *style)
{
    const auto *proxy = qobject_cast<const QProxyStyle *>(style);
    const QStyle *own = proxy ? proxy->baseStyle() : style;
    return own->name().compare(kPanelStyle, Qt::CaseInsensitive) == 0;
}

void scaleFocusMarks()
{
    QStyle *const style = QApplication::style();
    if (style->name().compare(kPanelStyle, Qt::CaseInsensitive) == 0) {
        QApplication::setStyle(new FocusMarkStyle(kPanelStyle));
    }
}

void markOpaqueInClassicStyle(QWidget *widget)
{
    widget->setAttribute(Qt::WA_OpaquePaintEvent, paintsWhole(widget));
    static ScaleWatch *const watch = new ScaleWatch(qApp);
    widget->installEventFilter(watch); // once: a second install only moves it to the front
}

Button::Button(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // Not painted again each time a label it overlaps changes (Clear and Get overlap the hex
    // label's last row).
    markOpaqueInClassicStyle(this);
}

void Button::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        markOpaqueInClassicStyle(this);
    }
    QPushButton::changeEvent(event);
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
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::ClickFocus);
    // It paints its background itself, in its background role's colour (which the window paints
    // behind it): that costs one painter a new text, not two.
    markOpaqueInClassicStyle(this);
}

void SelectableLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        markOpaqueInClassicStyle(this);
    }
    QLabel::changeEvent(event);
}

void SelectableLabel::setSelectable(bool selectable)
{
    if (selectable == this->selectable()) {
        return;
    }
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    setFocusPolicy(Qt::ClickFocus); // the flags set a policy of their own
}

void SelectableLabel::dropSelectionWhenUnused()
{
    if (!underMouse() && !hasFocus() && !m_menuOpen) {
        setSelectable(false);
    }
}

void SelectableLabel::enterEvent(QEnterEvent *event)
{
    setSelectable(true);
    QLabel::enterEvent(event);
}

void SelectableLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    dropSelectionWhenUnused();
}

void SelectableLabel::focusInEvent(QFocusEvent *event)
{
    setSelectable(true);
    QLabel::focusInEvent(event);
}

void SelectableLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    dropSelectionWhenUnused();
}

void SelectableLabel::mousePressEvent(QMouseEvent *event)
{
    setSelectable(true); // a press can come with no enter before it
    QLabel::mousePressEvent(event);
}

void SelectableLabel::contextMenuEvent(QContextMenuEvent *event)
{
    setSelectable(true);
    QLabel::contextMenuEvent(event);
    // The menu's actions work on the label's document: it stays until the menu has gone.
    for (QMenu *menu : findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
        if (menu->isVisible()) {
            m_menuOpen = true;
            connect(menu, &QMenu::aboutToHide, this, [this] {
                m_menuOpen = false;
                QMetaObject::invokeMethod(this, &SelectableLabel::dropSelectionWhenUnused,
                                          Qt::QueuedConnection);
            });
        }
    }
}

// As the document lays a plain text out: a line for each LF, CR or CR LF, wrapped at words
// where the label wraps, tab stops at the document's distance.
std::unique_ptr<QTextLayout> SelectableLabel::layOut(QSize area) const
{
    QString shown = text();
    shown.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (QChar &ch : shown) {
        if (ch == u'\r' || ch == u'\n' || ch == QChar::ParagraphSeparator) {
            ch = QChar::LineSeparator;
        }
    }
    auto layout = std::make_unique<QTextLayout>(shown, font(), this);
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout->setTextOption(option);
    // Keeps the glyphs that breaking the lines shaped, for drawing them.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    // Lines below the area are not made: a line made is drawn, where it was put or at the top.
    for (qreal y = 0; y < area.height();) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(area.width());
        // The document spaces its lines by the font's leading too (none in most fonts here).
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

void SelectableLabel::drawText(QPainter &painter)
{
    const QRect area = contentsRect();
    const bool same = m_laid && m_laid->text == text() && m_laid->area == area.size() &&
                      m_laid->wrap == wordWrap() && m_laid->font == font();
    if (!same) {
        m_laid.emplace(Laid{text(), area.size(), wordWrap(), font(), layOut(area.size())});
    }
    painter.setPen(palette().color(foregroundRole()));
    m_laid->layout->draw(&painter, area.topLeft());
}

void SelectableLabel::paintEvent(QPaintEvent *event)
{
    // Only the traffic labels' own form (no frame, no margin, from the top left) is drawn here.
    const bool plain =
        frameWidth() == 0 && margin() == 0 && alignment() == (Qt::AlignLeft | Qt::AlignTop);
    const bool drawnHere = plain && !selectable();
    const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    if (!drawnHere) {
        if (opaque) {
            QPainter(this).fillRect(event->rect(), palette().brush(backgroundRole()));
        }
        QLabel::paintEvent(event);
    }
    QPainter painter(this);
    if (drawnHere) {
        if (opaque) {
            painter.fillRect(event->rect(), palette().brush(backgroundRole()));
        }
        drawText(painter);
    }
    if (!hasFocus()) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(backgroundRole());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

ScreenReaderWatch::ScreenReaderWatch(std::function<void(bool)> changed)
    : m_changed(std::move(changed)), m_listening(QAccessible::isActive())
{
    QAccessible::installActivationObserver(this);
}

ScreenReaderWatch::~ScreenReaderWatch()
{
    QAccessible::removeActivationObserver(this);
}

void ScreenReaderWatch::accessibilityActiveChanged(bool active)
{
    if (std::exchange(m_listening, active) != active) {
        m_changed(active);
    }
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
    box->setWindowModality(focus == BoxFocus::Take ? Qt::WindowModal : Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating, focus == BoxFocus::Leave);
    box->show();
    if (open > 0) {
        box->move(box->pos() + QPoint(open, open) * kCascadePixels);
    }
    return box;
}

} // namespace toolkit
