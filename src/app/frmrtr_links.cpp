// The window's send path, traffic display and the handlers of the TCP and serial links.
#include "app/frmrtr.h"

#include "app/look.h"
#include "app/toolkit.h"
#include "core/hexdump.h"
#include "core/linkstatus.h"
#include "core/numbertext.h"
#include "links/portnames.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace {

constexpr qint32 kLowestPort = 1;
constexpr qint32 kHighestPort = 65535;

// More than the traffic labels can show in their area: a flood of large chunks costs their
// layout no more than this per update. The text box and the received label's accessible name
// hold the whole chunk, up to the box's bound (a text box of the design holds 64 K characters).
constexpr qsizetype kShownBytes = 512;
// At most one update of the Receive area for unasked traffic in this time: faster than a screen
// redraws is wasted. After a long chunk (the text box lays it out whole, and paints it) the next
// waits a millisecond for every kCharactersPerMs characters, so that a flood of large chunks
// costs the display little.
constexpr qint64 kTrafficUpdateMs = 40;
constexpr qint64 kCharactersPerMs = 25;

QString showable(QByteArrayView bytes, qsizetype bound = kShownBytes)
{
    return QString::fromLatin1(bytes.first(qMin(bytes.size(), bound)));
}

QString showableDump(QByteArrayView bytes)
{
    return QString::fromLatin1(HexDump(bytes.first(qMin(bytes.size(), kShownBytes))));
}

// Only the space character is trimmed; other control characters are content.
QString trimSpaces(const QString &text)
{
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

bool usableHost(const QString &host)
{
    return !QHostAddress(host).isNull() || !QUrl::toAce(host).isEmpty();
}

} // namespace

bool frmRTR::SendCommand(const QByteArray &text)
{
    // Nothing but spaces: nothing to send.
    if (std::all_of(text.begin(), text.end(), [](char ch) { return ch == ' '; })) {
        return true;
    }
    const bool sent = m_global.blnUseTCP ? ws->SendData(text) : Comm->Output(text);
    if (!sent) {
        // Not shown as sent: the Transmit area keeps the last command that did go out.
        return false;
    }
    ShowTransmitted(text);
    return true;
}

void frmRTR::ShowTransmitted(const QByteArray &text)
{
    lblTX->setText(showable(text));
    lblTXHex->setText(showableDump(text));
}

void frmRTR::ShowReceived(const QByteArray &text)
{
    m_arrivalShow->stop();
    m_arrivalDue.clear();
    const QString whole = showable(text, kWholeChunkBound);
    lblRX->setText(whole.first(qMin(whole.size(), kShownBytes)));
    // Read out whole where the label shows only what fits; otherwise named by its caption.
    lblRX->setAccessibleName(whole.size() > kShownBytes ? whole : QString());
    lblRXHex->setText(showableDump(text));
    txtRX->setText(whole);
    m_arrivalGapMs = std::max(kTrafficUpdateMs, whole.size() / kCharactersPerMs);
    m_receivedShown.start();
}

void frmRTR::showArrival(const QByteArray &data)
{
    if (m_arrivalShow->isActive()) {
        m_arrivalDue = data;
        return;
    }
    const qint64 since = m_receivedShown.isValid() ? m_receivedShown.elapsed() : m_arrivalGapMs;
    if (since >= m_arrivalGapMs) {
        ShowReceived(data);
        return;
    }
    m_arrivalDue = data;
    m_arrivalShow->start(int(m_arrivalGapMs - since));
}

void frmRTR::clearReceivedLabels()
{
    m_arrivalShow->stop();
    m_arrivalDue.clear();
    lblRX->clear();
    lblRX->setAccessibleName(QString());
    lblRXHex->clear();
}

void frmRTR::reportError(const QString &text)
{
    toolkit::messageBoxLater(this, QMessageBox::Critical, kErrorTitle, text);
}

void frmRTR::cmdConnect_Click()
{
    ws->Close();
    const QString host = trimSpaces(txtIP->text());
    const std::optional<qint32> port =
        numtext::toLong(numtext::readNumberPrefix(txtPort->text(), numtext::Exponent::No));
    if (!port || *port < kLowestPort || *port > kHighestPort) {
        reportError(tr("The TCP port \"%1\" cannot be used: enter a number from %2 to %3.")
                        .arg(txtPort->text())
                        .arg(kLowestPort)
                        .arg(kHighestPort));
        return;
    }
    if (host.isEmpty() || !usableHost(host)) {
        reportError(tr("The IP address \"%1\" cannot be used: enter the router's dotted address "
                       "or host name.")
                        .arg(txtIP->text()));
        return;
    }
    ws->setRemoteHost(host);
    ws->setRemotePort(static_cast<quint16>(*port));
    ws->Connect();
}

void frmRTR::cmdClose_Click()
{
    ws->Close();
}

void frmRTR::timeStat_Timer()
{
    const TcpStatus status = tcpStatus(static_cast<qint16>(ws->State()));
    lblStat->setText(status.caption);
    lblStat->setToolTip(ws->lastError());
    cmdConnect->setEnabled(!status.up);
    cmdClose->setEnabled(status.up);
    cmdTake->setEnabled(status.up);
    cmdGet->setEnabled(false);
    cmdClear->setEnabled(false);
    EnableRouterControls(status.up);
}

void frmRTR::ws_DataArrival()
{
    const QByteArray data = ws->GetData();
    keepReceived(data);
    showArrival(data);
}

void frmRTR::cmdPort_Click()
{
    auto fail = [this] {
        toolkit::messageBoxModal(this, QMessageBox::Critical, kErrorTitle,
                                 Comm->errorDescription());
    };
    if (Comm->PortOpen() && !Comm->setPortOpen(false)) {
        return fail();
    }
    const QString settings = serialSettingsText(cmbRate->currentIndex(), cmbParity->currentIndex(),
                                                cmbSize->currentIndex(), cmbStop->currentIndex());
    Comm->setCommPort(static_cast<qint16>(cmbPort->currentIndex() + kFirstPort));
    if (!Comm->setSettings(settings)) {
        return fail();
    }
    if (!Comm->setPortOpen(true)) {
        return fail();
    }
}

void frmRTR::timePort_Timer()
{
    const bool open = Comm->PortOpen();
    lblPort->setText(open ? kPortOpenCaption : kPortClosedCaption);
    lblPort->setToolTip(Comm->closeReason());
    cmdTake->setEnabled(open);
    cmdGet->setEnabled(open);
    cmdClear->setEnabled(open);
    EnableRouterControls(open);
}

std::optional<QByteArray> frmRTR::readSerialInput()
{
    std::optional<QByteArray> input = Comm->Input();
    if (const qint64 dropped = Comm->takeDroppedCount(); dropped > 0) {
        reportError(tr("%1 bytes from the serial port were lost: they came while %2 bytes were "
                       "already waiting to be read.")
                        .arg(dropped)
                        .arg(SerialControl::kInputLimit));
    }
    return input;
}

void frmRTR::cmdGet_Click()
{
    const std::optional<QByteArray> input = readSerialInput();
    if (!input) {
        reportError(tr("Nothing could be read: the serial port is not open."));
        return;
    }
    m_global.strCommRead = *input;
    ShowReceived(m_global.strCommRead);
}

void frmRTR::cmdClear_Click()
{
    Comm->setInBufferCount(0);
    clearReceivedLabels();
}
