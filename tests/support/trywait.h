#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

// QTRY_VERIFY and QTRY_COMPARE look again only every 50 ms, so each wait costs up to 50 ms past
// the moment it was met, and a window test waits many times. These wait in the same way (events
// handled as they come) but look every few milliseconds, with the same timeouts, and fail as
// QVERIFY and QCOMPARE do.
namespace testsupport {

inline constexpr int kTryStepMs = 5;

template <typename Predicate> void waitUntil(Predicate met, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!met() && !deadline.hasExpired()) {
        QTest::qWait(kTryStepMs);
    }
}

// Handles what the event loop has due now: posted and queued events, and sockets with something
// to say. A check that nothing more comes runs this instead of waiting out a time: what would
// change the state next is already on its way by then.
inline void runDueEvents()
{
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace testsupport

// Runs a helper that checks with QVERIFY and returns from the test when it failed, so that a
// failed step does not run on into the next.
#define CHECKED(call)                                                                              \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed()) {                                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)

#define TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                     \
    do {                                                                                           \
        testsupport::waitUntil([&] { return static_cast<bool>(expr); }, timeout);                  \
        QVERIFY(expr);                                                                             \
    } while (false)

#define TRY_VERIFY(expr) TRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define TRY_VERIFY2(expr, message)                                                                 \
    do {                                                                                           \
        testsupport::waitUntil([&] { return static_cast<bool>(expr); }, 5000);                     \
        QVERIFY2(expr, message);                                                                   \
    } while (false)

#define TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                        \
    do {                                                                                           \
        testsupport::waitUntil([&] { return (actual) == (expected); }, timeout);                   \
        QCOMPARE(actual, expected);                                                                \
    } while (false)

#define TRY_COMPARE(actual, expected) TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
