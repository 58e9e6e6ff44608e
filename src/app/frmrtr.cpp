#include "app/frmrtr.h"

#include "app/icon.h"
#include "app/look.h"
#include "app/toolkit.h"
#include "app/version.h"
#include "core/listfiles.h"
#include "core/serialsettings.h"
#include "core/validation.h"
#include "links/portnames.h"
#include "links/serialcontrol.h"
#include "links/tcpcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QToolTip>

#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString kDesignCaption = QStringLiteral("Tarvelle Inc. (TVL) Corvane Table Download");
const QString kSourceFileName = QStringLiteral("Source.txt");
const QString kDestinationFileName = QStringLiteral("Destination.txt");
constexpr int kIconSize = 32;
constexpr auto kStatInterval = 500ms;
constexpr auto kPortInterval = 1000ms;
constexpr auto kDownloadInterval = 100ms;

// "0001" to "1024": four digits, leading zeros.
QString numberText(int k)
{
    QString text(4, u'0');
    for (qsizetype at = text.size() - 1; at >= 0 && k > 0; --at, k /= 10) {
        text[at] = QChar(u'0' + k % 10);
    }
    return text;
}

} // namespace

frmRTR::frmRTR(const QString &filesFolder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_filesFolder(filesFolder)
{
    setObjectName(QStringLiteral("frmRTR"));
    setWindowTitle(kDesignCaption);
    setWindowIcon(QIcon(QPixmap::fromImage(iconImage(kIconSize))));
    buildControls(this, *this);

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
    m_sourceDownload = {
        NamesDownload::Kind::Source, timeSrc, cmbSrcStart, cmbSrcEnd, &m_global.strSourceFile,
        new NamesFileWriter(this)};
    m_destinationDownload = {NamesDownload::Kind::Destination,
                             timeDes,
                             cmbDesStart,
                             cmbDesEnd,
                             &m_global.strDestinationFile,
                             new NamesFileWriter(this)};

    for (int index = 0; index < 2; ++index) {
        // toggled fires inside a write from code too, which the mode handler relies on.
        connect(chkCom[index], &QCheckBox::toggled, this, [this, index] { chkCom_Click(index); });
    }
    connect(cmdConnect, &QPushButton::clicked, this, &frmRTR::cmdConnect_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmRTR::cmdClose_Click);
    connect(timeStat, &QTimer::timeout, this, &frmRTR::timeStat_Timer);
    connect(ws, &TcpControl::DataArrival, this, &frmRTR::ws_DataArrival);
    txtRX->setMaxLength(int(kWholeChunkBound));
    m_arrivalShow = new QTimer(this);
    m_arrivalShow->setSingleShot(true);
    m_arrivalShow->setTimerType(Qt::PreciseTimer);
    connect(m_arrivalShow, &QTimer::timeout, this,
            [this] { ShowReceived(std::exchange(m_arrivalDue, QByteArray())); });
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
    for (const Download *download : {&m_sourceDownload, &m_destinationDownload}) {
        connect(download->writer, &NamesFileWriter::finished, this,
                [this, download] { namesFileWritten(*download); });
    }
    connect(cmdMakeRTR, &QPushButton::clicked, this, &frmRTR::cmdMakeRTR_Click);
    // Picking a port runs no handler; hovering over the list names the device it opens.
    cmbPort->installEventFilter(this);
    connect(Comm, &SerialControl::portNameRuleChanged, this, &frmRTR::nameListedPorts);

    Form_Load();
}

void frmRTR::Form_Load()
{
    setWindowTitle(
        windowTitle() +
        QStringLiteral(" V.%1.%2.%3").arg(kVersionMajor).arg(kVersionMinor).arg(kVersionRevision));
    chkCom_Click(1);
    m_global.blnUseTCP = true;

    for (int port = kFirstPort; port <= kLastPort; ++port) {
        cmbPort->addItem(QString::number(port));
    }
    nameListedPorts();
    cmbPort->setCurrentIndex(0);
    cmbRate->setCurrentIndex(serialchoices::kPresetRate);
    cmbSize->setCurrentIndex(serialchoices::kPresetDataBits);
    cmbParity->setCurrentIndex(serialchoices::kPresetParity);
    cmbStop->setCurrentIndex(serialchoices::kPresetStopBits);

    const QString folder = QDir::toNativeSeparators(m_filesFolder) + QDir::separator();
    m_global.strSourceFile = folder + kSourceFileName;
    m_global.strDestinationFile = folder + kDestinationFileName;
    // Where each button writes, so that an operator can always find the file.
    cmdSrcDownload->setToolTip(m_global.strSourceFile);
    cmdDesDownload->setToolTip(m_global.strDestinationFile);
    cmdMakeRTR->setToolTip(tables::inputListPath(m_filesFolder, tables::kFirstCheckedRouter) +
                           u'\n' +
                           tables::outputListPath(m_filesFolder, tables::kFirstCheckedRouter));

    // One model serves the six number lists; each list keeps its own selection.
    QStringList numbers;
    numbers.reserve(kNumberCount);
    for (int k = 1; k <= kNumberCount; ++k) {
        numbers.append(numberText(k));
    }
    auto *model = new QStringListModel(numbers, this);
    for (QComboBox *list : numberLists()) {
        list->setModel(model);
    }
    for (QComboBox *list : numberLists()) {
        list->setCurrentIndex(0);
    }
}

void frmRTR::nameListedPorts()
{
    for (int port = kFirstPort; port <= kLastPort; ++port) {
        cmbPort->setItemData(port - kFirstPort, Comm->deviceName(port), Qt::ToolTipRole);
    }
}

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

bool frmRTR::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cmbPort && event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           Comm->deviceName(cmbPort->currentIndex() + kFirstPort), cmbPort);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmRTR::paintEvent(QPaintEvent *)
{
    paintForm(this, *this);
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
    auto setGroup = [](const auto &group, toolkit::Timer *timer, bool on) {
        for (QWidget *widget : group) {
            widget->setEnabled(on);
        }
        timer->setEnabled(on);
    };
    const bool tcp = m_global.blnUseTCP;
    if (tcp) {
        setGroup(tcpGroup(), timeStat, true);
        setGroup(serialGroup(), timePort, false);
    } else {
        setGroup(tcpGroup(), timeStat, false);
        setGroup(serialGroup(), timePort, true);
    }
}

void frmRTR::EnableRouterControls(bool enabled)
{
    for (QWidget *widget : routerControlSet()) {
        widget->setEnabled(enabled);
    }
}
