// The window on screens with less room than the design needs: a laptop at 150 % (1280 x 688 of
// room) beside a desk monitor, as the offscreen screens of tests/screens/laptop-and-desk.json.
#include "app/frmrtr.h"
#include "app/toolkit.h"
#include "panelsupport.h"
#include "trywait.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

using namespace testsupport;

class TestFit : public PanelTest
{
    Q_OBJECT
private Q_SLOTS:
    void fittedSizes_data();
    void fittedSizes();
    void everyControlReachableOnASmallScreen();
};

void TestFit::fittedSizes_data()
{
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("fitted");
    const QSize design(559, 710);
    constexpr int bar = 16;
    QTest::newRow("room to spare") << QSize(1920, 1040) << design;
    QTest::newRow("exactly the design") << design << design;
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

QTEST_MAIN(TestFit)
#include "tst_fit.moc"
