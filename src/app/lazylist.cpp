#include "app/lazylist.h"

#include <QAbstractItemView>

#include <utility>

namespace {

// Lists size themselves for this many characters instead of measuring every item.
constexpr int kListMinimumChars = 4;

} // namespace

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
