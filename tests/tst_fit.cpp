// The window on screens with less room than the design needs: a laptop at 150 % (1280 x 688 of
// room) beside a desk monitor, as the offscreen screens of tests/screens/laptop-and-desk.json.
#include "app/frmrtr.h"
#include "app/look.h"
#include "app/toolkit.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QBackingStore>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QTest>
#include <QWindow>

#include <cmath>

using namespace testsupport;

class TestFit : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void fittedSizes_data();
    void fittedSizes();
    void everyControlReachableOnASmallScreen();
    void scrollingLeavesNothingBehind();
    void focusMarkFollowsTheScale();
    void focusMarkIsDottedAllRound();
};

void TestFit::fittedSizes_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("fitted");
    const QSize design(559, 710);
    constexpr int bar = 16;
    QTest::newRow("room to spare") << QSize(1920, 1040) << design;
    QTest::newRow("exactly the design") << design << design;
    // No bar is needed for a side that fits, even with no room beside it to spare.
    QTest::newRow("exactly as wide, taller") << QSize(559, 1040) << design;
    QTest::newRow("exactly as tall, wider") << QSize(1920, 710) << design;
    QTest::newRow("tall enough, without a bar's room") << QSize(1920, 720) << design;
    QTest::newRow("wide enough, without a bar's room") << QSize(565, 1040) << design;
    QTest::newRow("too short") << QSize(1280, 650) << QSize(559 + bar, 650);
    QTest::newRow("too narrow") << QSize(500, 1040) << QSize(500, 710 + bar);
    QTest::newRow("both") << QSize(500, 600) << QSize(500, 600);
    // The vertical bar takes the width the design had to spare.
    QTest::newRow("too short, just wide enough") << QSize(565, 650) << QSize(565, 650);
    QTest::newRow("too narrow, just tall enough") << QSize(500, 720) << QSize(500, 720);
}

void TestFit::fittedSizes()
{
    QFETCH(QSize, room);
    QFETCH(QSize, fitted);
    QCOMPARE(toolkit::fittedClientSize(QSize(559, 710), room, 16), fitted);
}

void TestFit::everyControlReachableOnASmallScreen()
{
    // Regression: the window kept the design's size on any screen, so on a laptop at 150 % the
    // bottom row fell under the taskbar.
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() != 2 || screens.first()->availableGeometry().height() >= 710) {
        QSKIP("needs the offscreen screens of tests/screens/laptop-and-desk.json");
    }
    openWindow();
    QScreen *const laptop = m_window->screen();
    const QRect room = laptop->availableGeometry();
    auto *area = get<QScrollArea>("formArea");
    QWidget *const form = area->widget();
    const QSize design = form->size();
    TRY_VERIFY(room.contains(m_window->frameGeometry()));
    QVERIFY(m_window->height() < design.height());
    QVERIFY(area->verticalScrollBar()->isVisible());
    for (QWidget *control : form->findChildren<QWidget *>()) {
        if (control->objectName().isEmpty() || !control->isVisibleTo(form)) {
            continue;
        }
        area->ensureWidgetVisible(control, 0, 0);
        const QRect shown(control->mapTo(m_window.get(), QPoint(0, 0)), control->size());
        QVERIFY2(m_window->rect().contains(shown), qPrintable(control->objectName()));
    }

    // On a screen with room, the design's size, whole.
    m_window->windowHandle()->setScreen(screens.last());
    TRY_COMPARE(m_window->size(), design);
    TRY_VERIFY(!area->verticalScrollBar()->isVisible());
    QVERIFY(screens.last()->availableGeometry().contains(m_window->frameGeometry()));
    closeWindow();
}

void TestFit::scrollingLeavesNothingBehind()
{
    // At 150 % the controls that paint their own background missed the device pixels their
    // logical edges cut, and scrolling left there what had been before (in the Receive box, the
    // last chunk's frame).
    QScreen *const screen = QGuiApplication::primaryScreen();
    const qreal scale = screen->devicePixelRatio();
    if (scale == std::round(scale)) {
        QSKIP("needs a screen at a fractional scale, as tests/screens/laptop-150.json has");
    }
    openWindow();
    auto *area = get<QScrollArea>("formArea");
    QScrollBar *const bar = area->verticalScrollBar();
    QVERIFY(bar->isVisible());
    get<QLabel>("lblRX")->setText(QStringLiteral("OK 10,5 VAB"));
    get<QLabel>("lblRXHex")->setText(QStringLiteral("4F 4B 20 31 30 2C 35 20 56 41 42 0D 0A"));
    // Scrolled by the backing store a few logical pixels at a time, painting only what each
    // step exposes, as a wheel does.
    for (int value = bar->maximum(); value >= bar->minimum(); value -= 3) {
        bar->setValue(value);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
    }
    bar->setValue(bar->minimum());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
    // What the screen shows: the window's backing store, as scrolling left it.
    QPaintDevice *const store = m_window->backingStore()->paintDevice();
    QCOMPARE(store->devType(), int(QInternal::Image));
    const QImage shown = static_cast<QImage *>(store)->convertToFormat(QImage::Format_RGB32);
    const QImage painted = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), painted.size());
    auto *receive = get<QWidget>("Frame18");
    const QRect box(receive->mapTo(m_window.get(), QPoint(0, 0)), receive->size());
    const QRect device(QPoint(qCeil(box.left() * scale), qCeil(box.top() * scale)),
                       QPoint(qFloor(box.right() * scale), qFloor(box.bottom() * scale)));
    int differing = 0;
    for (int y = device.top(); y <= device.bottom(); ++y) {
        for (int x = device.left(); x <= device.right(); ++x) {
            differing += shown.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
        }
    }
    QCOMPARE(differing, 0);
    closeWindow();
}

void TestFit::focusMarkFollowsTheScale()
{
    // Regression: the dots of the mark were one device pixel at any scale, so that at 200 % a
    // level box's mark was a hairline around its digit.
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (scale != std::round(scale)) {
        QSKIP("the dots are whole device pixels at a whole scale only");
    }
    openWindow();
    auto *box = get<QCheckBox>("chkLevel(1)");
    box->setFocus(Qt::TabFocusReason);
    TRY_VERIFY(box->hasFocus());
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &option, box);
    const QImage shown = box->grab().toImage();
    // Along the top of the mark, leaving its corners: runs of one colour, each as long as the
    // scale, dark and light in turn.
    const int y = int(mark.top() * scale);
    QList<int> runs;
    QRgb last = 0;
    for (int x = int((mark.left() + 1) * scale); x < int(mark.right() * scale); ++x) {
        const QRgb pixel = shown.pixel(x, y);
        if (runs.isEmpty() || pixel != last) {
            runs.append(0);
        }
        ++runs.last();
        last = pixel;
    }
    QVERIFY2(runs.size() >= 3, "no dotted mark");
    runs.removeFirst(); // the first and the last may be cut by the corners
    runs.removeLast();
    for (int run : std::as_const(runs)) {
        QCOMPARE(run, int(scale));
    }
    closeWindow();
}

void TestFit::focusMarkIsDottedAllRound()
{
    // At 200 % every side of the mark is a line of alternate dots, each a pixel of the window's
    // own (two device pixels square), in the opposite of the background's colour; nothing is
    // drawn beside it, and nothing until the keyboard has moved the focus.
    if (!toolkit::isPanelStyle(QApplication::style())) {
        QApplication::setStyle(kPanelStyle);
    }
    toolkit::scaleFocusMarks();
    const QRect mark(2, 2, 9, 6);
    const auto drawn = [&mark](QStyle::State state) {
        QImage image(2 * 14, 2 * 10, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = mark;
        option.state = state;
        option.backgroundColor = Qt::white;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        return image;
    };
    const QImage shown = drawn(QStyle::State_KeyboardFocusChange);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 14; ++x) {
            const bool onEdge = mark.contains(x, y) && (x == mark.left() || x == mark.right() ||
                                                        y == mark.top() || y == mark.bottom());
            const bool dot = onEdge && (x - mark.left() + y - mark.top()) % 2 == 0;
            for (const QPoint device : {QPoint(2 * x, 2 * y), QPoint(2 * x + 1, 2 * y + 1)}) {
                QVERIFY2(shown.pixelColor(device) ==
                             (dot ? QColor(Qt::black) : QColor(Qt::transparent)),
                         qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
            }
        }
    }
    const QImage mouse = drawn(QStyle::State_None);
    if (!QApplication::style()->styleHint(QStyle::SH_UnderlineShortcut)) {
        QCOMPARE(mouse.pixelColor(2 * mark.left(), 2 * mark.top()), QColor(Qt::transparent));
    }
}

QTEST_MAIN(TestFit)
#include "tst_fit.moc"
