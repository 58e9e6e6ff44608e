#pragma once

#include <QComboBox>
#include <QElapsedTimer>

// A drop-down list that builds its popup (frame, list view, scroll bars) when it is first opened
// or asked for its size, not at start-up: the size policy that keeps it from measuring every item
// is applied then, since applying it builds the popup too.
//
// The wheel changes it only while it has the keyboard focus: a pointer passing over a list on its
// way elsewhere must not change what the next command sends.
class LazyList : public QComboBox
{
    Q_OBJECT
public:
    // Numbers: its items are the numbers 1, 2, ... in order, and typed digits pick the number
    // they make ("5" picks 0005), not the first item that starts with them.
    enum class TypeAhead { Text, Numbers };

    explicit LazyList(QWidget *parent = nullptr);
    void setTypeAhead(TypeAhead typeAhead) { m_typeAhead = typeAhead; }

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare() const;
    // The item a typed digit shows, from the one shown now; beeps for a number past the list.
    int indexForDigit(QChar digit, int shown);

    mutable bool m_prepared = false;
    TypeAhead m_typeAhead = TypeAhead::Text;
    QString m_typedDigits;
    int m_indexBeforeTyping = -1;
    bool m_viewWatched = false;
    QElapsedTimer m_lastDigit;
};
