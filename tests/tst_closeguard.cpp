// The window's close on its own: a plain window whose close asks the guard, with a download and
// waiting names that the test turns on and off.
#include "app/closeguard.h"
#include "trywait.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

class GuardedWindow : public QWidget
{
public:
    GuardedWindow()
    {
        guard =
            new CloseGuard(this, {[this] { return downloadRuns; }, [this] { return waitingNames; },
                                  [this] { return filesBusy || !waitingNames.isEmpty(); },
                                  [this] {
                                      ++stopped;
                                      downloadRuns = false;
                                  },
                                  [this] { ++givenUp; }});
    }

    CloseGuard *guard;
    bool downloadRuns = false;
    QStringList waitingNames;
    bool filesBusy = false;
    int stopped = 0;
    int givenUp = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (guard->mayClose()) {
            event->accept();
        } else {
            event->ignore();
        }
    }
};

QMessageBox *question(QWidget &window)
{
    return window.findChild<QMessageBox *>(QStringLiteral("closeQuestion"));
}

bool answer(QWidget &window, const QString &button)
{
    QMessageBox *const box = question(window);
    if (!box) {
        return false;
    }
    for (QAbstractButton *candidate : box->buttons()) {
        if (candidate->text() == button) {
            candidate->click();
            return true;
        }
    }
    return false;
}

enum class Answer { CloseNow, Wait, RunEndsFirst };

// The question shows, its text as it is (a file's name is no markup), and Enter or Escape waits.
void isAskedAsItShould(QWidget &window, const QString &wait)
{
    QMessageBox *const box = question(window);
    QVERIFY(box->isVisible());
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->defaultButton()->text(), wait);
    QCOMPARE(box->escapeButton()->text(), wait);
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestCloseGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closesWhenNothingWaits();
    void midDownload_data();
    void midDownload();
    void namesThatWait_data();
    void namesThatWait();
    void otherFilesAreGivenUpUnasked();
};

void TestCloseGuard::closesWhenNothingWaits()
{
    GuardedWindow window;
    window.show();
    QVERIFY(window.close());
    QVERIFY(!question(window));
    QVERIFY(!window.guard->closing());
}

void TestCloseGuard::midDownload_data()
{
    QTest::addColumn<Answer>("closeNow");
    QTest::newRow("close, keeping the old file") << Answer::CloseNow;
    QTest::newRow("wait for the names") << Answer::Wait;
    QTest::newRow("the run ends while it asks") << Answer::RunEndsFirst;
}

void TestCloseGuard::midDownload()
{
    QFETCH(Answer, closeNow);
    GuardedWindow window;
    window.downloadRuns = true;
    window.show();
    QVERIFY(!window.close());
    TRY_VERIFY(question(window));
    QVERIFY(window.guard->closing());
    CHECKED(isAskedAsItShould(window, QStringLiteral("Wait for the names")));
    // A second close while it asks asks nothing more.
    QVERIFY(!window.close());
    QCOMPARE(window.findChildren<QMessageBox *>().size(), 1);
    if (closeNow == Answer::CloseNow) {
        QVERIFY(answer(window, QStringLiteral("Close, keeping the old file")));
        QCOMPARE(window.stopped, 1);
        QVERIFY(!window.isVisible());
        return;
    }
    if (closeNow == Answer::RunEndsFirst) {
        // Nothing is left to wait for once it is answered: the window closes.
        window.downloadRuns = false;
        QVERIFY(answer(window, QStringLiteral("Wait for the names")));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.stopped, 0);
        return;
    }
    QVERIFY(answer(window, QStringLiteral("Wait for the names")));
    QVERIFY(window.isVisible());
    QCOMPARE(window.stopped, 0);
    TRY_VERIFY(!question(window)); // answered, and gone
    // Another run's end while this one goes on changes nothing; its own end closes the window.
    window.guard->downloadEnded();
    QVERIFY(window.isVisible());
    window.downloadRuns = false;
    window.guard->downloadEnded();
    QVERIFY(!window.isVisible());
}

void TestCloseGuard::namesThatWait_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close and keep the names") << QStringLiteral("keep");
    QTest::newRow("wait for the file") << QStringLiteral("wait");
    QTest::newRow("the file lands while it asks") << QStringLiteral("lands");
}

void TestCloseGuard::namesThatWait()
{
    QFETCH(QString, how);
    GuardedWindow window;
    window.waitingNames = {QStringLiteral("/names/<b>Source</b>.txt")}; // shown as it is named
    window.show();
    QVERIFY(!window.close());
    TRY_VERIFY(question(window));
    QVERIFY(question(window)->text().contains(QStringLiteral("\"/names/<b>Source</b>.txt\"")));
    CHECKED(isAskedAsItShould(window, QStringLiteral("Wait for the file")));
    QVERIFY(!window.close());
    QCOMPARE(window.findChildren<QMessageBox *>().size(), 1);
    if (how == QLatin1String("keep")) {
        QVERIFY(answer(window, QStringLiteral("Close and keep the names")));
        QCOMPARE(window.givenUp, 1);
        QVERIFY(window.isVisible()); // until the worker has kept them
        window.waitingNames.clear();
        window.guard->givenUp();
        QVERIFY(!window.isVisible());
        return;
    }
    if (how == QLatin1String("wait")) {
        QVERIFY(answer(window, QStringLiteral("Wait for the file")));
        QVERIFY(window.isVisible());
    }
    window.waitingNames.clear();
    window.guard->waitingEnded();
    TRY_VERIFY(!window.isVisible());
    QCOMPARE(window.givenUp, 0);
}

void TestCloseGuard::otherFilesAreGivenUpUnasked()
{
    // A list file that waits, or a write under way, is not the operator's to decide.
    GuardedWindow window;
    window.filesBusy = true;
    window.show();
    QVERIFY(!window.close());
    QVERIFY(!question(window));
    QCOMPARE(window.givenUp, 1);
    QVERIFY(window.guard->closing());
    QVERIFY(!window.close()); // not while the worker gives up
    QVERIFY(window.isVisible());
    window.filesBusy = false;
    window.guard->givenUp();
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestCloseGuard)
#include "tst_closeguard.moc"
