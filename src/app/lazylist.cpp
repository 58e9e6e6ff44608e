#include "app/lazylist.h"

#include "core/numbertext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <optional>
#include <utility>

namespace {

// Lists size themselves for this many characters instead of measuring every item.
constexpr int kListMinimumChars = 4;

std::optional<QChar> typedDigit(const QKeyEvent &event)
{
    const QString text = event.text();
    if (text.size() != 1 || text[0] < u'0' || text[0] > u'9' ||
        (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        return std::nullopt;
    }
    return text[0];
}

} // namespace

LazyList::LazyList(QWidget *parent) : QComboBox(parent)
{
    // Not WheelFocus: a wheel turned over the list would focus it and so change it.
    setFocusPolicy(Qt::StrongFocus);
}

void LazyList::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

int LazyList::indexForDigit(QChar digit, int shown)
{
    if (!m_lastDigit.isValid() || m_lastDigit.elapsed() > QApplication::keyboardInputInterval()) {
        m_typedDigits.clear();
    }
    if (m_typedDigits.isEmpty()) {
        m_indexBeforeTyping = shown;
    }
    m_lastDigit.start();
    const TypedNumber typed = typeDigit(m_typedDigits, digit, count());
    m_typedDigits = typed.digits;
    if (typed.number) {
        return *typed.number - 1;
    }
    if (typed.pastTheList) {
        // No item has that number: the list shows again what it did before it was begun.
        QApplication::beep();
        return m_indexBeforeTyping;
    }
    return shown;
}

void LazyList::keyPressEvent(QKeyEvent *event)
{
    const std::optional<QChar> digit = typedDigit(*event);
    if (m_typeAhead != TypeAhead::Numbers || !digit) {
        QComboBox::keyPressEvent(event);
        return;
    }
    setCurrentIndex(indexForDigit(*digit, currentIndex()));
    event->accept();
}

bool LazyList::eventFilter(QObject *watched, QEvent *event)
{
    // In the open list typing works as in the closed one: the digits make the number shown, and
    // Enter picks it ("77" then Enter picked nothing new).
    if (watched == view() && event->type() == QEvent::KeyPress &&
        m_typeAhead == TypeAhead::Numbers) {
        if (const std::optional<QChar> digit = typedDigit(*static_cast<QKeyEvent *>(event))) {
            const int shown = indexForDigit(*digit, view()->currentIndex().row());
            const QModelIndex item = model()->index(shown, modelColumn(), rootModelIndex());
            view()->setCurrentIndex(item);
            view()->scrollTo(item);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void LazyList::showPopup()
{
    prepare();
    if (m_typeAhead == TypeAhead::Numbers && !std::exchange(m_viewWatched, true)) {
        view()->installEventFilter(this);
    }
    // A popup made while its list is disabled does not inherit that, being a window: disable it
    // as a child, so that it follows the list again when the list is enabled.
    if (QWidget *popup = view()->window(); !isEnabled() && popup->isEnabled()) {
        popup->setEnabled(false);
        popup->setAttribute(Qt::WA_ForceDisabled, false);
    }
    QComboBox::showPopup();
}

QSize LazyList::sizeHint() const
{
    prepare();
    return QComboBox::sizeHint();
}

QSize LazyList::minimumSizeHint() const
{
    prepare();
    return QComboBox::minimumSizeHint();
}

void LazyList::prepare() const
{
    if (std::exchange(m_prepared, true)) {
        return;
    }
    auto *self = const_cast<LazyList *>(this);
    self->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    self->setMinimumContentsLength(kListMinimumChars);
}
