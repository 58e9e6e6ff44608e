// The traffic areas on their own: two labels a direction and the Receive text box, as the window
// lays them out.
#include "app/chunkbox.h"
#include "app/toolkit.h"
#include "app/trafficdisplay.h"
#include "app/visibletext.h"
#include "core/hexdump.h"
#include "trywait.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QWidget>

class TestTrafficDisplay : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void arrivalsArePaced();
    void clearKeepsTheNewestInTheTextBox();
    void aChunkPastTheBoundIsCut();
    void onlyTheShownPartIsMadeText_data();
    void onlyTheShownPartIsMadeText();
    void labelLaysOutAgainWhatChanged_data();
    void labelLaysOutAgainWhatChanged();
    void chunkBoxShowsItsChunk();
    void chunkBoxCopiesItsChunk_data();
    void chunkBoxCopiesItsChunk();
    void chunkBoxIsReadOutAsItChanges();
    void chunkBoxLeavesOtherKeysToTheWindow();
    void chunkBoxFollowsANewStyle();
    void labelDropsItsSelectionWithTheFocus();
    void drawnAsMadeInANewStyle_data();
    void drawnAsMadeInANewStyle();

private:
    std::unique_ptr<QWidget> m_window;
    QLabel *m_receivedText = nullptr;
    QLabel *m_receivedHex = nullptr;
    ChunkBox *m_lastChunk = nullptr;
    TrafficDisplay *m_display = nullptr;
};

void TestTrafficDisplay::init()
{
    m_window = std::make_unique<QWidget>();
    auto *sentText = new QLabel(m_window.get());
    auto *sentHex = new QLabel(m_window.get());
    m_receivedText = new QLabel(m_window.get());
    m_receivedHex = new QLabel(m_window.get());
    m_lastChunk = new ChunkBox(m_window.get());
    for (QWidget *area :
         {static_cast<QWidget *>(sentText), static_cast<QWidget *>(sentHex),
          static_cast<QWidget *>(m_receivedText), static_cast<QWidget *>(m_receivedHex),
          static_cast<QWidget *>(m_lastChunk)}) {
        area->resize(490, 24);
    }
    m_display = new TrafficDisplay({sentText, sentHex, m_receivedText, m_receivedHex, m_lastChunk},
                                   m_window.get());
}

void TestTrafficDisplay::cleanup()
{
    m_window.reset();
}

void TestTrafficDisplay::arrivalsArePaced()
{
    // The first shows at once; those that come within the interval wait, and only the last of
    // them is shown, once the interval is over.
    QElapsedTimer clock;
    clock.start();
    m_display->showArrival("OK 1\r\n");
    QCOMPARE(m_receivedText->text(), QStringLiteral("OK 1\r\n"));
    m_display->showArrival("OK 2\r\n");
    m_display->showArrival("OK 3\r\n");
    QCOMPARE(m_receivedText->text(), QStringLiteral("OK 1\r\n"));
    TRY_COMPARE(m_receivedText->text(), QStringLiteral("OK 3\r\n"));
    QVERIFY2(clock.elapsed() >= 35, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_lastChunk->text(), QStringLiteral("OK 3\r\n"));
    QCOMPARE(m_receivedHex->text(), QStringLiteral("4F  4B  20  33  D  A  "));
    // A reply the window shows itself goes at once, and what was due is dropped: a clear then
    // leaves the text box with that reply.
    m_display->showArrival("OK 4\r\n");
    m_display->showReceived("OK 5\r\n");
    QCOMPARE(m_receivedText->text(), QStringLiteral("OK 5\r\n"));
    auto *pace = m_display->findChild<QTimer *>();
    QVERIFY(pace);
    QVERIFY(!pace->isActive()); // nothing more is due to be shown over it
    m_display->clearReceived();
    QCOMPARE(m_lastChunk->text(), QStringLiteral("OK 5\r\n"));
}

void TestTrafficDisplay::clearKeepsTheNewestInTheTextBox()
{
    m_display->showArrival("OK 1\r\n");
    m_display->showArrival("OK 2\r\n");
    m_display->clearReceived();
    QVERIFY(m_receivedText->text().isEmpty());
    QVERIFY(m_receivedHex->text().isEmpty());
    QCOMPARE(m_lastChunk->text(), QStringLiteral("OK 2\r\n"));
    QVERIFY(!m_display->findChild<QTimer *>()->isActive()); // nor is it shown after the clear
}

void TestTrafficDisplay::aChunkPastTheBoundIsCut()
{
    const QByteArray flood(TrafficDisplay::kWholeChunkBound + 100, 'x');
    m_display->showReceived(flood);
    QCOMPARE(m_lastChunk->text().size(), TrafficDisplay::kWholeChunkBound);
}

QTEST_MAIN(TestTrafficDisplay)
#include "tst_trafficdisplay.moc"

void TestTrafficDisplay::onlyTheShownPartIsMadeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short") << QByteArray("OK\r\n");
    QTest::newRow("one long line") << QByteArray(5000, 'W');
    // Counted as nothing, so the text must be made far past its first pieces.
    QTest::newRow("a long run of soft hyphens")
        << QByteArray(3000, '\xAD') + QByteArray(2000, '\t') + QByteArray(400, '\x80');
    QByteArray lines;
    for (int i = 0; lines.size() < 20000; ++i) {
        lines += QByteArray(i % 700, char('a' + i % 26)) + "\r\n";
    }
    QTest::newRow("lines of every length") << lines;
    QTest::newRow("empty lines") << QByteArray(50, '\n');
}

void TestTrafficDisplay::onlyTheShownPartIsMadeText()
{
    // What is made a piece at a time is what the whole text shows: each line of it cut where it
    // stops reaching into the width, as many lines as reach into the height and one more.
    QFETCH(QByteArray, bytes);
    const QFontMetricsF metrics(m_receivedText->font());
    constexpr qreal kWidth = 490;
    constexpr int kRows = 5;
    const QStringList lines = trafficText(bytes).split(u'\n');
    const auto cut = [&](const QString &line) {
        return line.first(charactersReaching(line, metrics, kWidth));
    };
    const qsizetype firstEnd = bytes.contains('\n') ? bytes.indexOf('\n') : bytes.size();
    QCOMPARE(trafficReaching(bytes.first(firstEnd), metrics, kWidth), cut(lines.first()));
    QStringList shown =
        visibleTrafficLines(bytes, metrics, QSizeF(kWidth, kRows * metrics.lineSpacing()))
            .split(u'\n');
    const qsizetype taken = std::min<qsizetype>(lines.size(), kRows + 1);
    if (shown.size() > taken) { // the last line taken ended in a line feed
        QCOMPARE(shown.size(), taken + 1);
        QCOMPARE(shown.takeLast(), QString());
    }
    QCOMPARE(shown.size(), taken);
    for (qsizetype i = 0; i < taken; ++i) {
        QCOMPARE(shown[i], cut(lines[i]));
    }
}

void TestTrafficDisplay::labelLaysOutAgainWhatChanged_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bold");
    QTest::newRow("narrowed") << 200 << false;
    QTest::newRow("a new font") << 490 << true;
}

void TestTrafficDisplay::labelLaysOutAgainWhatChanged()
{
    // A traffic label keeps its lines while its text stands; narrowed, or given a new font, with
    // the same text, it looks as a label made so does.
    QFETCH(int, width);
    QFETCH(bool, bold);
    const auto place = [this](toolkit::SelectableLabel &label) {
        label.setWordWrap(true);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.setGeometry(0, 30, 490, 40);
    };
    const QString text = QString::fromLatin1(hexDump("Camera 12, Camera 13, Camera 14"));
    toolkit::SelectableLabel label(text, m_window.get());
    place(label);
    m_window->show();
    QVERIFY(!label.grab().isNull()); // laid out at first
    QFont font = label.font();
    font.setBold(bold);
    label.setFont(font);
    label.resize(width, label.height());
    toolkit::SelectableLabel made(text, m_window.get());
    place(made);
    made.setFont(font);
    made.resize(width, made.height());
    QCOMPARE(label.grab().toImage(), made.grab().toImage());
}

namespace {

QImage pictureOf(const QByteArray &chunk, QWidget *parent, const QPalette *palette = nullptr)
{
    ChunkBox box(parent);
    box.setGeometry(0, 80, 300, 24);
    if (palette) {
        box.setPalette(*palette);
    }
    box.setChunk(chunk);
    return box.grab().toImage();
}

} // namespace

void TestTrafficDisplay::chunkBoxShowsItsChunk()
{
    QWidget *window = m_window.get();
    const QImage empty = pictureOf({}, window);
    QVERIFY(pictureOf("Camera 1", window) != empty);
    // Control characters show as spaces, as in a line edit.
    QCOMPARE(pictureOf("a\x01\x1F\tb", window), pictureOf("a   b", window));
    // In the palette's text colour.
    QPalette red = window->palette();
    red.setColor(QPalette::Text, Qt::red);
    const QImage redText = pictureOf("WWWW", window, &red);
    bool anyRed = false;
    for (int y = 0; y < redText.height() && !anyRed; ++y) {
        for (int x = 0; x < redText.width() && !anyRed; ++x) {
            const QColor pixel = redText.pixelColor(x, y);
            anyRed = pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
        }
    }
    QVERIFY(anyRed);
}

void TestTrafficDisplay::chunkBoxCopiesItsChunk_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Ctrl+C") << false;
    QTest::newRow("its menu") << true;
}

void TestTrafficDisplay::chunkBoxCopiesItsChunk()
{
    // The whole chunk, as its text: bytes 0x80 to 0x9F as the Windows characters.
    QFETCH(bool, byMenu);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    const auto openMenu = [this](const std::function<void(QMenu *)> &use) {
        bool used = false;
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu) {
                use(menu);
                used = true;
            }
            if (QWidget *popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                m_lastChunk->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_lastChunk, &event);
        return used;
    };
    // Nothing to copy while it is empty.
    if (byMenu) {
        QVERIFY(openMenu([](QMenu *menu) {
            QCOMPARE(menu->actions().size(), 1);
            QVERIFY(!menu->actions().first()->isEnabled());
        }));
    }
    const QByteArray chunk = QByteArray(3000, 'x') + "\x80\x92";
    m_lastChunk->setChunk(chunk);
    if (byMenu) {
        QVERIFY(openMenu([](QMenu *menu) {
            QAction *copy = menu->actions().first();
            QVERIFY(copy->isEnabled());
            QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
            menu->setActiveAction(copy);
            QTest::keyClick(menu, Qt::Key_Return);
        }));
    } else {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(m_lastChunk, &press);
        QVERIFY(press.isAccepted());
    }
    QCOMPARE(clipboard->text(), QString(3000, u'x') + QStringLiteral("\u20AC\u2019"));
}

void TestTrafficDisplay::chunkBoxIsReadOutAsItChanges()
{
    // A screen reader reads the box's newest chunk as its value, and hears it is read-only.
    m_lastChunk->setChunk("OK 1\r");
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(m_lastChunk);
    QVERIFY(box->state().readOnly);
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("OK 1\r"));
    m_lastChunk->setChunk("\x80");
    QCOMPARE(box->text(QAccessible::Value), QStringLiteral("\u20AC"));
}

void TestTrafficDisplay::chunkBoxLeavesOtherKeysToTheWindow()
{
    // Only Ctrl+C is the box's: Enter, Escape and the rest go on to the window.
    for (const int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_A}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_lastChunk, &press);
        QVERIFY2(!press.isAccepted(), qPrintable(QKeySequence(key).toString()));
    }
    QCOMPARE(m_lastChunk->focusPolicy(), Qt::StrongFocus); // Tab and a click reach it
}

void TestTrafficDisplay::chunkBoxFollowsANewStyle()
{
    // Given another style once made, it draws as a box made in that style does.
    const QStringList styles = QStyleFactory::keys();
    const QString other =
        styles.contains(QStringLiteral("Windows")) ? QStringLiteral("Windows") : styles.last();
    std::unique_ptr<QStyle> style(QStyleFactory::create(other));
    ChunkBox box(m_window.get());
    box.setGeometry(0, 80, 300, 24);
    box.setChunk("Camera 1");
    QVERIFY(!box.grab().isNull());
    box.setStyle(style.get());
    ChunkBox made(m_window.get());
    made.setStyle(style.get());
    made.setGeometry(0, 80, 300, 24);
    made.setChunk("Camera 1");
    QCOMPARE(box.grab().toImage(), made.grab().toImage());
}

void TestTrafficDisplay::labelDropsItsSelectionWithTheFocus()
{
    toolkit::SelectableLabel label(QStringLiteral("Camera 1"), m_window.get());
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(&label, &in);
    QVERIFY(label.selectable());
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&label, &out);
    QVERIFY(!label.selectable());
}

void TestTrafficDisplay::drawnAsMadeInANewStyle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("button") << QStringLiteral("button");
    QTest::newRow("traffic label") << QStringLiteral("label");
    QTest::newRow("text box") << QStringLiteral("box");
}

void TestTrafficDisplay::drawnAsMadeInANewStyle()
{
    // Each control paints all of itself only in the panel's style; given another, what it leaves
    // unpainted shows the window behind it on the screen, as with one made in that style.
    QFETCH(QString, kind);
    // Made while the panel's style is the application's, as in the panel.
    const QString before = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Windows"));
    const auto restore = qScopeGuard([before] { QApplication::setStyle(before); });
    std::unique_ptr<QStyle> other(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(other);
    const auto make = [&kind](QWidget &window, QStyle *style = nullptr) {
        QPalette red = window.palette();
        red.setColor(QPalette::Window, Qt::red);
        window.setPalette(red);
        window.setAutoFillBackground(true);
        window.resize(120, 60);
        QWidget *control = nullptr;
        if (kind == u"button") {
            control = new toolkit::Button(QStringLiteral("Take"), &window);
        } else if (kind == u"label") {
            // As the traffic labels are: their own colour, that of the frame they stand in.
            control = new toolkit::SelectableLabel(QStringLiteral("OK"), &window);
            control->setBackgroundRole(QPalette::Button);
        } else {
            auto *box = new ChunkBox(&window);
            box->setChunk("OK");
            control = box;
        }
        if (style) {
            control->setStyle(style);
        }
        control->setGeometry(10, 10, 80, 30);
        return control;
    };
    // What the screen shows: the window's backing store, as its updates left it.
    const auto shown = [](QWidget &window) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        QPaintDevice *const store = window.backingStore()->paintDevice();
        return store->devType() == QInternal::Image ? static_cast<QImage *>(store)->copy()
                                                    : QImage();
    };
    QWidget changedWindow;
    QWidget *changed = make(changedWindow);
    changedWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&changedWindow));
    QVERIFY(!shown(changedWindow).isNull()); // painted in the panel's style first
    changed->setStyle(other.get());
    const QImage after = shown(changedWindow);
    QWidget madeWindow;
    make(madeWindow, other.get());
    madeWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&madeWindow));
    QCOMPARE(after, shown(madeWindow));
}
