// The window's send path and the handlers of the TCP and serial links.
#include "app/frmrtr.h"

#include "app/look.h"
#include "app/toolkit.h"
#include "core/linkstatus.h"
#include "core/numbertext.h"
#include "links/portnames.h"
#include "links/serialcontrol.h"
#include "links/tcpaddress.h"
#include "links/tcpcontrol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Only the space character is trimmed; other control characters are content.
QString trimSpaces(const QString &text)
{
    // Narrows the range from both ends: for "  rtr1 " with its 7 characters, first stops at 2 and
    // last at 6, giving the 4 characters between. For nothing but spaces first reaches last, the
    // second loop does not run and the result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') {
        ++first;
    }
    while (last > first && text[last - 1] == u' ') {
        --last;
    }
    return text.mid(first, last - first);
}

} // namespace

bool frmRTR::sendCommand(const QByteArray &text)
{
    // Nothing but spaces: nothing to send.
    if (std::all_of(text.begin(), text.end(), [](char ch) { return ch == ' '; })) {
        // all_of also holds for an empty text, so that counts as success too.
        return true;
    }
    // The mode picks the link, not which link happens to be open.
    const bool sent = m_state.useTcp ? m_tcp->send(text) : m_serial->send(text);
    if (!sent) {
        // Not shown as sent: the Transmit area keeps the last command that did go out.
        return false;
    }
    logTraffic(LogLink::Chosen, LogDirection::Sent, text);
    m_traffic->showSent(text);
    return true;
}

void frmRTR::reportError(const QString &text)
{
    logEvent(LogEvent::Message, text);
    toolkit::messageBoxLater(this, QMessageBox::Critical, kErrorTitle, text);
}

void frmRTR::reportUnasked(const QString &text)
{
    logEvent(LogEvent::Message, text);
    if (m_report && m_report->isVisible()) {
        // The box text serves as the list of reports, joined by blank lines and compared part by
        // part: A, B and A again leave A and B. A report must therefore contain no blank line
        // itself, or its repeats would not be recognised. The log above still gets each repeat.
        if (!m_report->text().split(QStringLiteral("\n\n")).contains(text)) {
            m_report->setText(m_report->text() + QStringLiteral("\n\n") + text);
        }
        return;
    }
    m_report = toolkit::messageBoxLater(this, QMessageBox::Critical, kErrorTitle, text,
                                        toolkit::BoxFocus::Leave);
    watchKeysForReports(m_report);
}

void frmRTR::watchKeysForReports(QMessageBox *box)
{
    if (!box) {
        return;
    }
    // Installing the same filter again does not add a second one, so a single removal is enough
    // however many reports were opened.
    m_openReports.append(box);
    // Keys go to whichever control has the focus: the application's filter sees them first. It
    // is there only while a report is open.
    qApp->installEventFilter(this);
}

// Drops boxes that are gone or were closed by other means, then closes the newest one left.
// Nothing removes the filter when a box is closed with the mouse; the next dismissing key finds
// the list empty here, removes it and gets false, so that it still reaches its control.
bool frmRTR::closeNewestReport()
{
    m_openReports.removeIf(
        [](const QPointer<QMessageBox> &box) { return !box || !box->isVisible(); });
    if (m_openReports.isEmpty()) {
        qApp->removeEventFilter(this);
        return false;
    }
    m_openReports.takeLast()->close();
    if (m_openReports.isEmpty()) {
        qApp->removeEventFilter(this);
    }
    return true;
}

void frmRTR::keepFocusFrom(QWidget *focused, LinkNow link)
{
    // The caller must fetch the focused widget before it disables anything, since Qt moves the
    // focus away from a widget that is disabled. If that widget is still enabled, the focus stays
    // untouched.
    if (!focused || focused->isEnabled()) {
        return;
    }
    // A dropped link put the focus in the address box, and the digits typed on landed there.
    QWidget *const wayBack = m_state.useTcp ? static_cast<QWidget *>(cmdConnect) : cmdPort;
    if (link == LinkNow::Down && wayBack->isEnabled()) {
        wayBack->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *const groupEnd = m_state.useTcp ? static_cast<QWidget *>(cmdClose) : cmdPort;
    // Goes once round the focus chain, starting after the link's last button and ending when it
    // comes back there. If no control qualifies, the focus stays where it is.
    for (QWidget *next = groupEnd->nextInFocusChain(); next != groupEnd;
         next = next->nextInFocusChain()) {
        // Check boxes derive from QAbstractButton as well, so this one test rules out the mode
        // boxes along with the push buttons.
        const bool safe = !qobject_cast<QAbstractButton *>(next);
        if (safe && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) &&
            next->window() == this) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void frmRTR::reportErrorNow(const QString &text)
{
    logEvent(LogEvent::Message, text);
    toolkit::messageBoxModal(this, QMessageBox::Critical, kErrorTitle, text);
}

void frmRTR::closeTcp()
{
    // Read before the close, which changes the state. A link that was neither up nor on its way
    // gets no line in the log.
    const TcpState before = m_tcp->state();
    m_tcp->close();
    if (before == TcpState::Connected || before == TcpState::Connecting ||
        before == TcpState::ResolvingHost) {
        logEvent(LogEvent::Closed, tr("by the operator"), LogLink::Tcp);
    }
}

void frmRTR::onConnectClicked()
{
    // The old connection ends before the entries are checked, so a port or host that is refused
    // below leaves the panel disconnected.
    closeTcp();
    const QString host = trimSpaces(txtIP->text());
    const std::optional<qint32> port = roundToInt32(readNumberPrefix(txtPort->text()));
    if (!port || *port < kLowestTcpPort || *port > kHighestTcpPort) {
        // One arg() for all: typed text is put in once, never searched for markers again.
        reportError(tr("The TCP port \"%1\" cannot be used: enter a number from %2 to %3.")
                        .arg(txtPort->text(), QString::number(kLowestTcpPort),
                             QString::number(kHighestTcpPort)));
        return;
    }
    if (!isUsableHost(host)) {
        reportError(tr("The IP address \"%1\" cannot be used: enter the router's dotted address "
                       "or host name.")
                        .arg(txtIP->text()));
        return;
    }
    m_tcp->setRemoteHost(host);
    // The range check above must come before this cast: 70000 would otherwise wrap round to 4464.
    m_tcp->setRemotePort(static_cast<quint16>(*port));
    logEvent(LogEvent::Connecting, {}, LogLink::Tcp);
    m_tcp->connectToRouter();
}

void frmRTR::onCloseClicked()
{
    closeTcp();
}

void frmRTR::onStatusTick()
{
    // Taken before the buttons change, because disabling the focused one moves the focus and
    // keepFocusFrom could no longer tell where it was.
    QWidget *const focused = focusWidget();
    const TcpStatus status = tcpStatus(m_tcp->state());
    lblStat->setText(status.caption);
    lblStat->setToolTip(m_tcp->lastError());
    cmdConnect->setEnabled(!status.up);
    cmdClose->setEnabled(status.up);
    cmdTake->setEnabled(status.up);
    // Get and Clear work on the serial input, so they stay off in TCP mode even while the link is
    // up.
    cmdGet->setEnabled(false);
    cmdClear->setEnabled(false);
    enableRouterControls(status.up);
    keepFocusFrom(focused, status.up ? LinkNow::Up : LinkNow::Down);
}

void frmRTR::onTcpDataArrival()
{
    // The data is taken once, and the log, the download run and the display all work from this
    // copy. The signal is handled whichever mode is chosen.
    const QByteArray data = m_tcp->takeData();
    logTraffic(LogLink::Tcp, LogDirection::Received, data);
    m_downloads->keep(data);
    m_traffic->showArrival(data);
}

void frmRTR::onPortClicked()
{
    // An open port is closed first, so that the new number and settings take effect. Clearing the
    // flag marks the close as the operator's; otherwise the next tick would log it as a loss. If
    // the settings or the open then fail, the port stays closed.
    if (m_serial->isOpen()) {
        m_serial->close();
        m_serialOpenLogged = false;
        logEvent(LogEvent::PortClosed, {}, LogLink::Serial);
    }
    m_serial->setPortNumber(static_cast<qint16>(cmbPort->currentIndex() + kFirstPort));
    QString why;
    const std::optional<SerialSettings> settings =
        listedSerialSettings({cmbRate->currentIndex(), cmbParity->currentIndex(),
                              cmbSize->currentIndex(), cmbStop->currentIndex()},
                             &why);
    if (!settings) {
        reportErrorNow(why);
        return;
    }
    if (!m_serial->open(*settings)) {
        reportErrorNow(m_serial->errorDescription());
        return;
    }
    // Set after a successful open only, so that onPortTick can later tell a port that was lost
    // from one that never opened.
    m_serialOpenLogged = true;
    logEvent(LogEvent::PortOpened, {}, LogLink::Serial);
}

void frmRTR::onPortTick()
{
    const bool open = m_serial->isOpen();
    // A port that closed by itself (its far end or adapter went).
    if (!open && std::exchange(m_serialOpenLogged, false)) {
        // The exchange in the condition clears the flag, so a lost port is logged once although
        // the tick keeps finding it closed.
        logEvent(LogEvent::Error, m_serial->closeReason(), LogLink::Serial);
    }
    QWidget *const focused = focusWidget();
    lblPort->setText(open ? kOpenCaption : kClosedCaption);
    lblPort->setToolTip(m_serial->closeReason());
    cmdTake->setEnabled(open);
    cmdGet->setEnabled(open);
    cmdClear->setEnabled(open);
    enableRouterControls(open);
    keepFocusFrom(focused, open ? LinkNow::Up : LinkNow::Down);
}

// No value means the port is not open, while an empty array means that nothing was waiting;
// onGetClicked relies on the difference. Lost bytes are checked for in either case.
std::optional<QByteArray> frmRTR::readSerialInput()
{
    std::optional<QByteArray> input = m_serial->takeInput();
    if (input && !input->isEmpty()) {
        logTraffic(LogLink::Serial, LogDirection::Received, *input);
    }
    if (const qint64 dropped = m_serial->takeDroppedCount(); dropped > 0) {
        // A flood loses bytes on every tick: one box, counting them all, rather than a stack.
        const bool open = m_serialLossBox && m_serialLossBox->isVisible();
        // While the box is open the losses add up: 300 and then 200 show as 500. Once it has been
        // closed, the next loss starts again from its own count.
        m_serialLossShown = open ? m_serialLossShown + dropped : dropped;
        const QString text = tr("%1 bytes from the serial port were lost: they came while %2 "
                                "bytes were already waiting to be read.")
                                 .arg(QString::number(m_serialLossShown),
                                      QString::number(SerialControl::kInputLimit));
        // Logs the running total, so successive lines for one open box must not be added together.
        logEvent(LogEvent::Message, text);
        if (open) {
            m_serialLossBox->setText(text);
        } else {
            m_serialLossBox = toolkit::messageBoxLater(this, QMessageBox::Critical, kErrorTitle,
                                                       text, toolkit::BoxFocus::Leave);
            watchKeysForReports(m_serialLossBox);
        }
    }
    return input;
}

void frmRTR::onGetClicked()
{
    const std::optional<QByteArray> input = readSerialInput();
    // Just the missing value is an error; an empty input is passed on to the display like any
    // other.
    if (!input) {
        reportError(tr("Nothing could be read: the serial port is not open."));
        return;
    }
    m_traffic->showReceived(*input);
}

void frmRTR::onClearClicked()
{
    // Both sides are cleared, the input still waiting in the serial control and the text on show,
    // so that a later Get does not bring back what was there before.
    m_serial->clearInput();
    m_traffic->clearReceived();
}
