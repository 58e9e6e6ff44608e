#pragma once

#include <QComboBox>

// A drop-down list that builds its popup (frame, list view, scroll bars) when it is first opened
// or asked for its size, not at start-up: the size policy that keeps it from measuring every item
// is applied then, since applying it builds the popup too.
class LazyList : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void prepare() const;

    mutable bool m_prepared = false;
};
