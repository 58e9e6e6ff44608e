#include "app/frmrtr.h"

#include "app/controltable.h"
#include "app/version.h"
#include "platform/portnames.h"
#include "platform/serialcontrol.h"
#include "platform/tcpcontrol.h"
#include "platform/toolkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kPanelStyle = QStringLiteral("Windows");
const QString kDesignCaption = QStringLiteral("Tarvelle Inc. (TVL) Corvane Table Download");
const QString kSourceFileName = QStringLiteral("Source.txt");
const QString kDestinationFileName = QStringLiteral("Destination.txt");
constexpr int kClientWidthTwips = 8385;
constexpr int kClientHeightTwips = 10650;
const QColor kWindowColour(64, 64, 64);
constexpr int kNumberListSize = 1024;
constexpr int kPortListSize = 72;
constexpr int kPresetRate = 5; // "9600"
constexpr int kPresetSize = 2; // "8"
constexpr int kPresetParity = 0;
constexpr int kPresetStop = 0;
constexpr auto kStatInterval = 500ms;
constexpr auto kPortInterval = 1000ms;
constexpr auto kDownloadInterval = 100ms;

// The settings groups that ApplyConnectionMode switches, in order; each group's timer comes last.
constexpr const char *kTcpGroup[] = {"Frame1", "Picture1", "Label6",  "lblStat",    "Label4",
                                     "txtIP",  "Label5",   "txtPort", "cmdConnect", "cmdClose"};
constexpr const char *kSerialGroup[] = {"Frame2",    "Frame13", "Frame14", "Frame17", "Frame15",
                                        "Frame16",   "cmdPort", "Frame19", "cmbPort", "cmbRate",
                                        "cmbParity", "cmbSize", "cmbStop", "lblPort"};

QIcon drawIcon()
{
    // A small crosspoint grid: the router's sources across, destinations down.
    constexpr int kSize = 32;
    constexpr int kCells = 4;
    constexpr int kCell = 6;
    constexpr int kOrigin = 4;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kWindowColour);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 4, 4);
    painter.setPen(QPen(QColor(0, 255, 255), 1));
    for (int i = 0; i < kCells; ++i) {
        const int at = kOrigin + kCell / 2 + i * kCell;
        painter.drawLine(kOrigin, at, kSize - kOrigin, at);
        painter.drawLine(at, kOrigin, at, kSize - kOrigin);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 255, 0));
    const int routed[kCells] = {2, 0, 3, 1};
    for (int row = 0; row < kCells; ++row) {
        const int cx = kOrigin + kCell / 2 + routed[row] * kCell;
        const int cy = kOrigin + kCell / 2 + row * kCell;
        painter.drawEllipse(QPoint(cx, cy), 2, 2);
    }
    return QIcon(pixmap);
}

QString numberText(int k)
{
    return QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'));
}

} // namespace

const std::array<const char *, 36> &frmRTR::routerControlSet()
{
    static const std::array<const char *, 36> kSet = {
        "frameTake",    "frameDownload", "lblSrcStart",    "lblSrcEnd",      "lblDesStart",
        "lblDesEnd",    "frameSrc",      "frameDes",       "cmbSrcStart",    "cmbSrcEnd",
        "cmbDesStart",  "cmbDesEnd",     "cmdSrcDownload", "cmdDesDownload", "frameSrcTake",
        "frameDesTake", "frameSrcInput", "frameDesOutput", "cmbSRC",         "cmbDES",
        "frameLevels",  "chkLevel(1)",   "chkLevel(2)",    "chkLevel(3)",    "chkLevel(4)",
        "chkLevel(5)",  "chkLevel(6)",   "chkLevel(7)",    "chkLevel(8)",    "frameTakeAction",
        "frameMakeRTR", "cmdMakeRTR",    "progBar",        "Frame4",         "Frame18",
        "Frame3"};
    return kSet;
}

template <typename T> T *frmRTR::control(const char *name) const
{
    T *found = findChild<T *>(QLatin1String(name));
    Q_ASSERT_X(found, "frmRTR", name);
    return found;
}

frmRTR::frmRTR(const QString &appDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_appDir(appDir)
{
    // The panel is the application's one window and sets its look: the classic style it was
    // designed in, which is also the lightest to paint at start-up.
    if (QApplication::style()->name().compare(kPanelStyle, Qt::CaseInsensitive) != 0) {
        if (QStyle *style = QStyleFactory::create(kPanelStyle)) {
            QApplication::setStyle(style);
        }
    }
    setObjectName(QStringLiteral("frmRTR"));
    setWindowTitle(kDesignCaption);
    setFixedSize(toolkit::px(kClientWidthTwips), toolkit::px(kClientHeightTwips));
    setWindowIcon(drawIcon());
    buildControls(this);

    chkCom = {control<QCheckBox>("chkCom(0)"), control<QCheckBox>("chkCom(1)")};
    for (int level = 1; level <= kLevelCount; ++level) {
        chkLevel[level] =
            control<QCheckBox>(QStringLiteral("chkLevel(%1)").arg(level).toLatin1().constData());
    }
    txtIP = control<QLineEdit>("txtIP");
    txtPort = control<QLineEdit>("txtPort");
    txtRX = control<QLineEdit>("txtRX");
    cmdConnect = control<QPushButton>("cmdConnect");
    cmdClose = control<QPushButton>("cmdClose");
    cmdPort = control<QPushButton>("cmdPort");
    cmdGet = control<QPushButton>("cmdGet");
    cmdClear = control<QPushButton>("cmdClear");
    cmdTake = control<QPushButton>("cmdTake");
    cmdSrcDownload = control<QPushButton>("cmdSrcDownload");
    cmdDesDownload = control<QPushButton>("cmdDesDownload");
    cmdMakeRTR = control<QPushButton>("cmdMakeRTR");
    lblStat = control<QLabel>("lblStat");
    lblPort = control<QLabel>("lblPort");
    lblTX = control<QLabel>("lblTX");
    lblTXHex = control<QLabel>("lblTXHex");
    lblRX = control<QLabel>("lblRX");
    lblRXHex = control<QLabel>("lblRXHex");
    cmbPort = control<QComboBox>("cmbPort");
    cmbRate = control<QComboBox>("cmbRate");
    cmbParity = control<QComboBox>("cmbParity");
    cmbSize = control<QComboBox>("cmbSize");
    cmbStop = control<QComboBox>("cmbStop");
    cmbSRC = control<QComboBox>("cmbSRC");
    cmbDES = control<QComboBox>("cmbDES");
    cmbSrcStart = control<QComboBox>("cmbSrcStart");
    cmbSrcEnd = control<QComboBox>("cmbSrcEnd");
    cmbDesStart = control<QComboBox>("cmbDesStart");
    cmbDesEnd = control<QComboBox>("cmbDesEnd");
    progBar = control<QProgressBar>("progBar");
    for (const char *name : kTcpGroup) {
        m_tcpGroup.push_back(control<QWidget>(name));
    }
    for (const char *name : kSerialGroup) {
        m_serialGroup.push_back(control<QWidget>(name));
    }
    for (const char *name : routerControlSet()) {
        m_routerControls.push_back(control<QWidget>(name));
    }
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        m_outerFrames.push_back(child);
    }

    ws = new TcpControl(this);
    Comm = new SerialControl(this);
    Comm->setSettings(kDefaultSerialSettings);
    timeStat = new toolkit::Timer(kStatInterval, true, this);
    timePort = new toolkit::Timer(kPortInterval, true, this);
    timeSrc = new toolkit::Timer(kDownloadInterval, false, this);
    timeDes = new toolkit::Timer(kDownloadInterval, false, this);
    ws->setObjectName(QStringLiteral("ws"));
    Comm->setObjectName(QStringLiteral("Comm"));
    timeStat->setObjectName(QStringLiteral("timeStat"));
    timePort->setObjectName(QStringLiteral("timePort"));
    timeSrc->setObjectName(QStringLiteral("timeSrc"));
    timeDes->setObjectName(QStringLiteral("timeDes"));
    m_sourceDownload = {timeSrc, cmbSrcStart, cmbSrcEnd, &BuildReadSourceRequest,
                        &m_global.strSourceFile};
    m_destinationDownload = {timeDes, cmbDesStart, cmbDesEnd, &BuildReadDestinationRequest,
                             &m_global.strDestinationFile};

    for (int index = 0; index < 2; ++index) {
        // toggled fires inside a write from code too, which the mode handler relies on.
        connect(chkCom[index], &QCheckBox::toggled, this, [this, index] { chkCom_Click(index); });
    }
    connect(cmdConnect, &QPushButton::clicked, this, &frmRTR::cmdConnect_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmRTR::cmdClose_Click);
    connect(timeStat, &QTimer::timeout, this, &frmRTR::timeStat_Timer);
    connect(ws, &TcpControl::DataArrival, this, &frmRTR::ws_DataArrival);
    connect(cmdPort, &QPushButton::clicked, this, &frmRTR::cmdPort_Click);
    connect(cmdGet, &QPushButton::clicked, this, &frmRTR::cmdGet_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmRTR::cmdClear_Click);
    connect(timePort, &QTimer::timeout, this, &frmRTR::timePort_Timer);
    connect(cmdTake, &QPushButton::clicked, this, &frmRTR::cmdTake_Click);
    connect(cmdSrcDownload, &QPushButton::clicked, this,
            [this] { startDownload(m_sourceDownload); });
    connect(cmdDesDownload, &QPushButton::clicked, this,
            [this] { startDownload(m_destinationDownload); });
    connect(timeSrc, &QTimer::timeout, this, [this] { tickDownload(m_sourceDownload); });
    connect(timeDes, &QTimer::timeout, this, [this] { tickDownload(m_destinationDownload); });
    connect(cmdMakeRTR, &QPushButton::clicked, this, &frmRTR::cmdMakeRTR_Click);
    // Picking a port runs no handler; hovering over the list names the device it opens.
    cmbPort->installEventFilter(this);

    Form_Load();
}

void frmRTR::Form_Load()
{
    setWindowTitle(
        windowTitle() +
        QStringLiteral(" V.%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));
    chkCom_Click(1);
    m_global.blnUseTCP = true;

    for (int port = 1; port <= kPortListSize; ++port) {
        cmbPort->addItem(QString::number(port));
        cmbPort->setItemData(port - 1, portDeviceName(port), Qt::ToolTipRole);
    }
    cmbPort->setCurrentIndex(0);
    cmbRate->setCurrentIndex(kPresetRate);
    cmbSize->setCurrentIndex(kPresetSize);
    cmbParity->setCurrentIndex(kPresetParity);
    cmbStop->setCurrentIndex(kPresetStop);

    const QString folder = QDir::toNativeSeparators(m_appDir) + QDir::separator();
    m_global.strSourceFile = folder + kSourceFileName;
    m_global.strDestinationFile = folder + kDestinationFileName;

    // One model serves the six number lists; each list keeps its own selection.
    QStringList numbers;
    numbers.reserve(kNumberListSize);
    for (int k = 1; k <= kNumberListSize; ++k) {
        numbers.append(numberText(k));
    }
    auto *model = new QStringListModel(numbers, this);
    const std::array numberLists = {cmbSRC, cmbDES, cmbSrcStart, cmbSrcEnd, cmbDesStart, cmbDesEnd};
    for (QComboBox *list : numberLists) {
        list->setModel(model);
    }
    for (QComboBox *list : numberLists) {
        list->setCurrentIndex(0);
    }
}

bool frmRTR::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cmbPort && event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           portDeviceName(cmbPort->currentIndex() + 1), cmbPort);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmRTR::paintEvent(QPaintEvent *)
{
    // Dark grey around the frames, the standard face colour inside them.
    QPainter painter(this);
    painter.fillRect(rect(), kWindowColour);
    for (QWidget *frame : m_outerFrames) {
        painter.fillRect(frame->geometry(), palette().color(QPalette::Button));
    }
}

void frmRTR::chkCom_Click(int index)
{
    if (index == 0) {
        if (chkCom[0]->isChecked()) {
            m_global.blnUseTCP = true;
            chkCom[1]->setChecked(false);
        } else {
            m_global.blnUseTCP = false;
            chkCom[1]->setChecked(true);
        }
    } else {
        if (chkCom[1]->isChecked()) {
            chkCom[0]->setChecked(false);
            m_global.blnUseTCP = false;
        } else {
            chkCom[0]->setChecked(true);
            m_global.blnUseTCP = true;
        }
    }
    ApplyConnectionMode();
}

void frmRTR::ApplyConnectionMode()
{
    auto setGroup = [](const std::vector<QWidget *> &group, toolkit::Timer *timer, bool on) {
        for (QWidget *widget : group) {
            widget->setEnabled(on);
        }
        timer->setEnabled(on);
    };
    const bool tcp = m_global.blnUseTCP;
    if (tcp) {
        setGroup(m_tcpGroup, timeStat, true);
        setGroup(m_serialGroup, timePort, false);
    } else {
        setGroup(m_tcpGroup, timeStat, false);
        setGroup(m_serialGroup, timePort, true);
    }
}

void frmRTR::EnableRouterControls(bool enabled)
{
    for (QWidget *widget : m_routerControls) {
        widget->setEnabled(enabled);
    }
}
