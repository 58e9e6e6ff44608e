#include "app/lazylist.h"

#include "core/numbertext.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <utility>

namespace {

// Lists size themselves for this many characters instead of measuring every item.
constexpr int kListMinimumChars = 4;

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

void LazyList::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (m_typeAhead != TypeAhead::Numbers || !digit) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (!m_lastDigit.isValid() || m_lastDigit.elapsed() > QApplication::keyboardInputInterval()) {
        m_typedDigits.clear();
    }
    if (m_typedDigits.isEmpty()) {
        m_indexBeforeTyping = currentIndex();
    }
    m_lastDigit.start();
    const TypedNumber typed = typeDigit(m_typedDigits, text[0], count());
    m_typedDigits = typed.digits;
    if (typed.number) {
        setCurrentIndex(*typed.number - 1);
    } else if (typed.pastTheList) {
        // No item has that number: the list shows again what it did before it was begun.
        setCurrentIndex(m_indexBeforeTyping);
        QApplication::beep();
    }
    event->accept();
}

void LazyList::showPopup()
{
    prepare();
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
