/*
 * Builds the window from the control table, creates the links, timers, file worker and download
 * runs behind it, and connects their signals to handlers. The constructor creates these objects
 * first, connects them next and calls setUpForm last, because the first choice of mode already
 * works through the connected check boxes and the monitor timers. From then on m_state.useTcp
 * tells which link is in use: the mode handler sets it, and applyConnectionMode enables that
 * link's controls and timer and disables the other's. The running monitor's tick then switches the
 * router controls through enableRouterControls. Size and position are handled apart from this by
 * fitToScreen, which the show, move and screen events call.
 */
#include "app/frmrtr.h"

#include "app/chunkbox.h"
#include "app/icon.h"
#include "app/lazylist.h"
#include "app/look.h"
#include "app/toolkit.h"
#include "core/listfiles.h"
#include "core/numbertext.h"
#include "core/serialsettings.h"
#include "core/validation.h"
#include "core/version.h"
#include "links/portnames.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>

namespace {

// The controls as designed, at the design's size; the window shows it whole, or scrolled where the
// screen has less room.
class FormArea : public QWidget
{
public:
    explicit FormArea(const FormControls &controls) : m_controls(controls) {}

protected:
    void paintEvent(QPaintEvent *) override { paintForm(this, m_controls); }

private:
    // A reference, because the area is created before buildControls has filled the members, so
    // they must be read at paint time. It refers to the window itself, which owns the area through
    // the scroll area.
    const FormControls &m_controls;
};

const QString kDesignCaption = QStringLiteral("Tarvelle Inc. (TVL) Corvane Table Download");
const QString kSourceFileName = QStringLiteral("Source.txt");
const QString kDestinationFileName = QStringLiteral("Destination.txt");
constexpr int kIconSize = 32;

} // namespace

// CustomizeWindowHint drops the default title bar buttons, so just the hints named after it apply:
// a title and a close button.
frmRTR::frmRTR(const QString &filesFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_filesFolder(filesFolder)
{
    setObjectName(QStringLiteral("frmRTR"));
    setWindowTitle(kDesignCaption);
    setWindowIcon(QIcon(QPixmap::fromImage(iconImage(kIconSize))));
    // The window inherits FormControls, so passing *this makes buildControls fill the very members
    // the handlers use. The form has no parent yet: setWidget below hands it to the scroll area,
    // which owns it from then on. It needs its design size before fitToScreen reads it.
    auto *form = new FormArea(*this);
    buildControls(form, *this);
    m_formArea = new QScrollArea(this);
    m_formArea->setObjectName(QStringLiteral("formArea"));
    m_formArea->setFrameShape(QFrame::NoFrame);
    // Only the controls take the keyboard; the area brings the focused one into view.
    m_formArea->setFocusPolicy(Qt::NoFocus);
    m_formArea->setAccessibleName(kDesignCaption);
    m_formArea->setWidget(form);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins());
    layout->addWidget(m_formArea);
    // The window is not visible yet, so this call sets the size and leaves the position alone.
    fitToScreen();

    m_files = new FileWorker(this);
    // The needs are lambdas that look up m_downloads when they are called, so the guard can be
    // made before m_downloads is assigned. None of them may run until the constructor has got that
    // far.
    m_closeGuard = new CloseGuard(this, closeNeeds());
    m_traffic = new TrafficDisplay({lblTX, lblTXHex, lblRX, lblRXHex, txtRX}, this);
    m_tcp = new TcpControl(this);
    m_serial = new SerialControl(this);
    const MonitorIntervals design;
    timeStat = new toolkit::Timer(design.status, true, this);
    timePort = new toolkit::Timer(design.port, true, this);
    timeSrc = new toolkit::Timer(design.download, false, this);
    timeDes = new toolkit::Timer(design.download, false, this);
    m_tcp->setObjectName(QStringLiteral("ws"));
    m_serial->setObjectName(QStringLiteral("Comm"));
    timeStat->setObjectName(QStringLiteral("timeStat"));
    timePort->setObjectName(QStringLiteral("timePort"));
    timeSrc->setObjectName(QStringLiteral("timeSrc"));
    timeDes->setObjectName(QStringLiteral("timeDes"));
    // The file paths go in by address because setUpForm has yet to fill them in; a value taken
    // here would miss them.
    m_downloads = new NameDownloads({cmdSrcDownload, timeSrc, cmbSrcStart, cmbSrcEnd,
                                     &m_state.sourceFile, new NamesFileWriter(m_files, this)},
                                    {cmdDesDownload, timeDes, cmbDesStart, cmbDesEnd,
                                     &m_state.destinationFile, new NamesFileWriter(m_files, this)},
                                    m_state.receiveBuffer, downloadNeeds(), this);

    for (int index = 0; index < 2; ++index) {
        // toggled fires inside a write from code too, which the mode handler relies on.
        connect(chkCom[index], &QCheckBox::toggled, this,
                [this, index] { onConnectionModeClicked(index); });
    }
    connect(cmdConnect, &QPushButton::clicked, this, &frmRTR::onConnectClicked);
    connect(cmdClose, &QPushButton::clicked, this, &frmRTR::onCloseClicked);
    connect(timeStat, &QTimer::timeout, this, &frmRTR::onStatusTick);
    connect(m_tcp, &TcpControl::dataArrived, this, &frmRTR::onTcpDataArrival);
    connect(m_tcp, &TcpControl::connected, this,
            [this] { logEvent(LogEvent::Connected, {}, LogLink::Tcp); });
    connect(m_tcp, &TcpControl::ended, this, &frmRTR::onTcpEnded);
    connect(cmdPort, &QPushButton::clicked, this, &frmRTR::onPortClicked);
    connect(cmdGet, &QPushButton::clicked, this, &frmRTR::onGetClicked);
    connect(cmdClear, &QPushButton::clicked, this, &frmRTR::onClearClicked);
    connect(timePort, &QTimer::timeout, this, &frmRTR::onPortTick);
    connect(cmdTake, &QPushButton::clicked, this, &frmRTR::onTakeClicked);
    connect(cmdSrcDownload, &QPushButton::clicked, this,
            [this] { startDownload(NamesDownload::Kind::Source); });
    connect(cmdDesDownload, &QPushButton::clicked, this,
            [this] { startDownload(NamesDownload::Kind::Destination); });
    connect(cmdMakeRTR, &QPushButton::clicked, this, &frmRTR::onMakeClicked);
    connect(m_files, &FileWorker::finished, this, &frmRTR::onListFilesWritten);
    connect(m_files, &FileWorker::waitingFileEnded, this, &frmRTR::onWaitingFileEnded);
    connect(m_files, &FileWorker::waitingGivenUp, this, &frmRTR::onWaitingGivenUp);
    // Picking a port runs no handler; hovering over the list names the device it opens.
    cmbPort->installEventFilter(this);
    connect(m_serial, &SerialControl::portNameRuleChanged, this, &frmRTR::onPortNameRuleChanged);

    setUpForm();
}

void frmRTR::setUpForm()
{
    setWindowTitle(
        windowTitle() +
        QStringLiteral(" V.%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));
    // With neither box checked, this takes the last branch and checks box 0. That box's toggled
    // signal runs the handler again for index 0, which sets useTcp and applies TCP mode before the
    // outer call does the same once more.
    onConnectionModeClicked(1);
    m_state.useTcp = true;

    // Row 0 is port kFirstPort. The same offset is added in onPortClicked and eventFilter and
    // subtracted in applyCommandLine, so the rows must stay in unbroken port order.
    for (int port = kFirstPort; port <= kLastPort; ++port) {
        cmbPort->addItem(QString::number(port));
    }
    // The items must exist by now, since setItemData on a missing row does nothing.
    onPortNameRuleChanged();
    cmbPort->setCurrentIndex(0);
    // Turns the default SerialSettings into list rows. onPortClicked goes the other way with
    // listedSerialSettings, so both must follow the order of the lists.
    const serialchoices::Positions preset = listPositions(SerialSettings{});
    cmbRate->setCurrentIndex(preset.rate);
    cmbSize->setCurrentIndex(preset.dataBits);
    cmbParity->setCurrentIndex(preset.parity);
    cmbStop->setCurrentIndex(preset.stopBits);

    m_state.sourceFile = fileInFolder(m_filesFolder, kSourceFileName);
    m_state.destinationFile = fileInFolder(m_filesFolder, kDestinationFileName);
    // Where each button writes, so that an operator can always find the file.
    cmdSrcDownload->setToolTip(m_state.sourceFile);
    cmdDesDownload->setToolTip(m_state.destinationFile);
    cmdMakeRTR->setToolTip(inputListPath(m_filesFolder, kFirstCheckedRouter) + u'\n' +
                           outputListPath(m_filesFolder, kFirstCheckedRouter));

    // The traffic areas change many times a second: each fills its own background with the colour
    // the form paints beneath it, so that an update repaints only itself, not the frames under it.
    for (QWidget *area : std::array<QWidget *, 5>{lblTX, lblTXHex, lblRX, lblRXHex, txtRX}) {
        QPalette palette = area->palette();
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Button));
        area->setPalette(palette);
        area->setAutoFillBackground(true);
    }

    // One model serves the six number lists; each list keeps its own selection.
    QStringList numbers;
    numbers.reserve(kNumberCount);
    // Row k - 1 holds number k: row 0 is the first number, and there is no blank row.
    for (int k = 1; k <= kNumberCount; ++k) {
        numbers.append(routerNumberText(k));
    }
    // The window is the model's parent, because a combo box does not take ownership of a model set
    // on it.
    auto *model = new QStringListModel(numbers, this);
    for (QComboBox *list : numberLists()) {
        list->setModel(model);
        qobject_cast<LazyList *>(list)->setTypeAhead(LazyList::TypeAhead::Numbers);
    }
    for (QComboBox *list : numberLists()) {
        list->setCurrentIndex(0);
    }
}

// Runs once at set-up and again whenever the serial control reports a new rule. It rewrites the
// tooltips in place, so the items and the chosen port stay as they are.
void frmRTR::onPortNameRuleChanged()
{
    for (int port = kFirstPort; port <= kLastPort; ++port) {
        cmbPort->setItemData(port - kFirstPort, m_serial->deviceName(port), Qt::ToolTipRole);
    }
}

void frmRTR::setMonitorIntervals(const MonitorIntervals &intervals)
{
    timeStat->setInterval(intervals.status);
    timePort->setInterval(intervals.port);
    timeSrc->setInterval(intervals.download);
    timeDes->setInterval(intervals.download);
}

// Fills in controls and connects nothing. A value that was not given leaves its control unchanged;
// a serial port must lie from kFirstPort to kLastPort to match a row.
void frmRTR::applyCommandLine(const CommandLine &line)
{
    if (line.host) {
        txtIP->setText(*line.host);
    }
    if (line.port) {
        txtPort->setText(QString::number(*line.port));
    }
    if (line.serialPort) {
        cmbPort->setCurrentIndex(*line.serialPort - kFirstPort);
    }
}

// Serves two installations: on cmbPort for the window's whole life, and on the application while
// reports are open. In the second case it sees events for every object, so each test must be
// narrow.
bool frmRTR::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && !m_openReports.isEmpty()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool dismisses = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                               key->key() == Qt::Key_Escape;
        const auto *widget = qobject_cast<QWidget *>(watched);
        // Key events also pass through QWindow objects, for which the widget cast gives null, and
        // a message box has a window of its own; both are let through. closeNewestReport comes
        // last because it acts: if it finds no report to close, the key goes on to its control.
        if (dismisses && widget && widget->window() == this && closeNewestReport()) {
            return true;
        }
    }
    if (watched == cmbPort && event->type() == QEvent::ToolTip) {
        // Covers the closed list, which shows the current row; the items' own tooltips cover the
        // open one. Returning true keeps the combo box from handling the event as well.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           m_serial->deviceName(cmbPort->currentIndex() + kFirstPort), cmbPort);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Sets a fixed client size that suits the current screen and, once the window is visible, moves it
// into the available area. It may be called repeatedly, as it changes size or position only where
// they differ.
void frmRTR::fitToScreen()
{
    QScreen *const screen = this->screen();
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // Before the native window exists the margins count as zero. The value used is remembered so
    // that moveEvent can tell when the real margins differ.
    m_fittedFrame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The frame takes its share of the room first: with 1040 pixels of height available and
    // margins of 30 above and 8 below, 1002 are offered to the client.
    const QSize client = toolkit::fittedClientSize(
        m_formArea->widget()->size(), available.size().shrunkBy(m_fittedFrame),
        style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    if (client != size()) {
        setFixedSize(client);
    }
    if (!isVisible()) {
        return;
    }
    // The frame within the available area, so that every control can be reached.
    const QRect frame = frameGeometry();
    // QRect's right() is left + width - 1, hence the + 1. With an available area from 0 to 1919
    // and a frame 800 wide, the left edge may go up to 1120. A frame 2000 wide would give -80, so
    // max() raises the limit to 0; that keeps clamp's bounds in order and pins the frame to the
    // left edge. The vertical part works alike.
    const QPoint topLeft(
        std::clamp(frame.left(), available.left(),
                   std::max(available.left(), available.right() - frame.width() + 1)),
        std::clamp(frame.top(), available.top(),
                   std::max(available.top(), available.bottom() - frame.height() + 1)));
    if (topLeft != frame.topLeft()) {
        move(pos() + (topLeft - frame.topLeft()));
    }
}

void frmRTR::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The native window is there once the window is shown, so the connections wait for the first
    // show. The flag keeps later shows from connecting screenChanged again.
    if (!std::exchange(m_watchingScreens, true) && windowHandle()) {
        const auto watch = [this](QScreen *screen) {
            if (screen) {
                // Coming back to an earlier screen would connect it a second time without
                // UniqueConnection. Screens left behind stay connected, which just causes another
                // fit to the current one.
                connect(screen, &QScreen::availableGeometryChanged, this, &frmRTR::fitToScreen,
                        Qt::UniqueConnection);
            }
        };
        connect(windowHandle(), &QWindow::screenChanged, this, [this, watch](QScreen *screen) {
            watch(screen);
            fitToScreen();
        });
        watch(windowHandle()->screen());
    }
    fitToScreen();
}

void frmRTR::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // The window manager gives the frame's size once the window is shown: fit again with it.
    if (windowHandle() && windowHandle()->frameMargins() != m_fittedFrame) {
        // fitToScreen may move the window and so bring another move event. It stores the new
        // margins before it moves, so that event finds them equal and the chain ends.
        fitToScreen();
    }
}

// Keeps exactly one box checked: checking one unchecks the other, and unchecking one checks the
// other. Each setChecked that changes a box re-enters this handler for that box; the nested call
// finds the first box already right, and as setChecked emits nothing without a change, it ends
// there. Checking box 1 in TCP mode thus unchecks box 0, and both calls arrive at useTcp = false.
void frmRTR::onConnectionModeClicked(int index)
{
    if (index == 0) {
        if (chkCom[0]->isChecked()) {
            m_state.useTcp = true;
            chkCom[1]->setChecked(false);
        } else {
            m_state.useTcp = false;
            chkCom[1]->setChecked(true);
        }
    } else {
        if (chkCom[1]->isChecked()) {
            chkCom[0]->setChecked(false);
            m_state.useTcp = false;
        } else {
            chkCom[0]->setChecked(true);
            m_state.useTcp = true;
        }
    }
    applyConnectionMode();
}

// A mode change can run this twice, so it must give the same result when repeated. Only one
// monitor may run, because both ticks set cmdTake, cmdGet and cmdClear and would undo each other's
// choice. No link is closed here.
void frmRTR::applyConnectionMode()
{
    auto setGroup = [](const auto &group, toolkit::Timer *timer, bool on) {
        for (QWidget *widget : group) {
            widget->setEnabled(on);
        }
        timer->setEnabled(on);
    };
    const bool tcp = m_state.useTcp;
    if (tcp) {
        setGroup(tcpGroup(), timeStat, true);
        setGroup(serialGroup(), timePort, false);
    } else {
        setGroup(tcpGroup(), timeStat, false);
        setGroup(serialGroup(), timePort, true);
    }
}

void frmRTR::enableRouterControls(bool enabled)
{
    // One download at a time: the two runs share one counter and one receive buffer, so two at
    // once wrote each file with the other's names. The monitor's tick does not offer the other.
    const bool downloading = m_downloads->running();
    for (QWidget *widget : routerControlSet()) {
        // While a download runs, both start buttons stay off, including the one that started it;
        // the other controls follow the link alone.
        const bool startsADownload = widget == cmdSrcDownload || widget == cmdDesDownload;
        widget->setEnabled(enabled && !(startsADownload && downloading));
    }
}

// Its own object, so that a program that links only the control table does not take the window.
#include "moc_frmrtr.cpp"
