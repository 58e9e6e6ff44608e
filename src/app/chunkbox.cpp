#include "app/chunkbox.h"

#include "app/toolkit.h"
#include "app/visibletext.h"
#include "core/hexdump.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStyleOptionFrame>

namespace {

// The margins a QLineEdit keeps inside its frame, so that the box looks like the others.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// What a screen reader gets: the whole chunk as the box's value and as its text, read-only.
class ChunkBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit ChunkBoxAccessible(ChunkBox *box) : QAccessibleWidget(box, QAccessible::EditableText)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? chunk() : QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    QString text(int startOffset, int endOffset) const override
    {
        return chunk().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(chunk().size()); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    QString chunk() const { return static_cast<const ChunkBox *>(widget())->text(); }
};

QAccessibleInterface *accessibleChunkBox(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<ChunkBox *>(object)) {
        return new ChunkBoxAccessible(box);
    }
    return nullptr;
}

QStyleOptionFrame panelOption(const QWidget *box)
{
    QStyleOptionFrame panel;
    panel.initFrom(box);
    panel.rect = box->contentsRect();
    panel.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box);
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    return panel;
}

} // namespace

ChunkBox::ChunkBox(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleChunkBox);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Not painted again for the hex label beneath its top row.
    toolkit::markOpaqueInClassicStyle(this);
}

QRect ChunkBox::textFace() const
{
    // The text and the focus mark around it, inside the frame.
    return m_textArea.adjusted(-1, -1, 1, 1);
}

void ChunkBox::placeText()
{
    const QStyleOptionFrame panel = panelOption(this);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    m_textArea =
        area.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
}

void ChunkBox::resizeEvent(QResizeEvent *event)
{
    placeText();
    QWidget::resizeEvent(event);
}

QString ChunkBox::text() const
{
    if (!m_text) {
        m_text = trafficText(m_chunk);
    }
    return *m_text;
}

void ChunkBox::setChunk(const QByteArray &bytes)
{
    if (bytes == m_chunk) {
        return;
    }
    m_chunk = bytes;
    m_text.reset();
    // The frame stays as it is: drawing it again cost more than the text.
    update(textFace());
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, text());
        QAccessible::updateAccessibility(&changed);
    }
    Q_EMIT chunkChanged();
}

void ChunkBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect &area = m_textArea;
    const QRect face = textFace();
    if (face.contains(event->rect())) {
        painter.fillRect(face, palette().brush(QPalette::Base));
    } else {
        const QStyleOptionFrame panel = panelOption(this);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
        // A glyph's ink may stand out of the text area: none outside the face, which the next
        // text repaints alone.
        painter.setClipRect(face);
    }
    QString shown = trafficReaching(m_chunk, QFontMetricsF(font()), area.width());
    // Control characters show as spaces, as in a line edit.
    for (QChar &ch : shown) {
        if ((ch.unicode() < 0x20 && ch != u'\t') || ch == QChar::LineSeparator ||
            ch == QChar::ParagraphSeparator) {
            ch = u' ';
        }
    }
    // drawText() cuts a text that leaves the area at its edge.
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // There is no text cursor to show the keyboard is here: a focus mark does.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = face;
        focus.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ChunkBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange) {
        toolkit::markOpaqueInClassicStyle(this);
        placeText();
    }
    QWidget::changeEvent(event);
}

void ChunkBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChunkBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAll = menu.addAction(tr("&Copy"));
    copyAll->setShortcut(QKeySequence::Copy);
    copyAll->setEnabled(!m_chunk.isEmpty());
    if (menu.exec(event->globalPos()) == copyAll) {
        copy();
    }
}

void ChunkBox::copy() const
{
    QGuiApplication::clipboard()->setText(text());
}
