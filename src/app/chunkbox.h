#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

// A one-line box that shows a received chunk. A QLineEdit lays out its whole text on every change
// (28 ms for 65 535 characters), which a router sending long chunks would have the panel pay for
// every update; this box keeps the chunk's bytes and makes text only of the characters its width
// can show. Its text is the whole chunk's (trafficText), made when asked for: Ctrl+C and its menu
// copy it, a screen reader reads it. The operator cannot type into it: what it holds is what the
// router sent.
class ChunkBox : public QWidget
{
    Q_OBJECT
public:
    explicit ChunkBox(QWidget *parent = nullptr);

    QByteArray chunk() const { return m_chunk; }
    QString text() const;
    void setChunk(const QByteArray &bytes);
    void clear() { setChunk(QByteArray()); }

Q_SIGNALS:
    void chunkChanged();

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

    QByteArray m_chunk;
    mutable std::optional<QString> m_text; // made from m_chunk when first asked for
    QRect m_textArea;
};
