#pragma once

#include <QString>
#include <QWidget>

// A one-line box that shows a received chunk. A QLineEdit lays out its whole
// text on every change (28 ms for 65 535 characters), which a router sending long chunks would
// have the panel pay for every update; this box lays out only the characters its width can show,
// and keeps the whole chunk as its text: Ctrl+C and its menu copy it, a screen reader reads it.
// The operator cannot type into it: what it holds is what the router sent.
class ChunkBox : public QWidget
{
    Q_OBJECT
public:
    explicit ChunkBox(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copy() const;
    // Where the text is drawn, inside the frame (placed again when the size or style changes);
    // with the band of its focus mark around it.
    void placeText();
    QRect textFace() const;

    QString m_text;
    QRect m_textArea;
};
