#pragma once

#include "app/global.h"
#include "router/commands.h"
#include "tables/globals.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QGroupBox;
class SerialControl;
class TcpControl;
namespace toolkit {
class Timer;
}

// The panel's one window. Handlers are named by control and event; each stays short and calls
// the logic of links/, router/ and tables/.
class frmRTR : public QWidget
{
    Q_OBJECT
public:
    // appDir is the folder that holds the program: the names and list files are written there.
    explicit frmRTR(const QString &appDir, QWidget *parent = nullptr);

    const Global &global() const { return m_global; }

    // The controls that follow the link state, in the order they are switched.
    static const std::array<const char *, 36> &routerControlSet();
    void EnableRouterControls(bool enabled);

    // The port tables; nothing in the window assigns entries, so tests fill them here.
    tables::Globals &globals() { return m_tables; }
    // The duplicate check with its bar and message box, as the Make command runs it.
    void ValidateAssignments();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Download;

    void Form_Load();
    template <typename T> T *control(const char *name) const;

    // Connection mode.
    void chkCom_Click(int index);
    void ApplyConnectionMode();

    // Send path and traffic display. SendCommand is false only when the link refused the bytes
    // (a text of nothing but spaces is not sent, and that is no failure).
    bool SendCommand(const QByteArray &text);
    void ShowTransmitted(const QByteArray &text);
    void ShowReceived(const QByteArray &text);
    // Appends to strRxBuffer, which is bounded; a run that loses data to the bound is told.
    void appendReceived(const QByteArray &data);
    // An "Error" box that does not hold up the timers; the same text is not shown twice at once.
    void reportError(const QString &text);

    // TCP link.
    void cmdConnect_Click();
    void cmdClose_Click();
    void timeStat_Timer();
    void ws_DataArrival();

    // Serial link.
    void cmdPort_Click();
    void timePort_Timer();
    void cmdGet_Click();
    void cmdClear_Click();

    // Take and name downloads.
    void cmdTake_Click();
    void startDownload(Download &download);
    void tickDownload(Download &download);
    void finishDownload(Download &download);

    // Router list files.
    void cmdMakeRTR_Click();

    Global m_global;
    tables::Globals m_tables;
    QString m_appDir;

    TcpControl *ws;
    SerialControl *Comm;
    toolkit::Timer *timeStat;
    toolkit::Timer *timePort;
    toolkit::Timer *timeSrc;
    toolkit::Timer *timeDes;

    std::array<QCheckBox *, 2> chkCom;
    std::array<QCheckBox *, kLevelCount + 1> chkLevel{}; // elements 1 to 8
    QLineEdit *txtIP;
    QLineEdit *txtPort;
    QLineEdit *txtRX;
    QPushButton *cmdConnect;
    QPushButton *cmdClose;
    QPushButton *cmdPort;
    QPushButton *cmdGet;
    QPushButton *cmdClear;
    QPushButton *cmdTake;
    QPushButton *cmdSrcDownload;
    QPushButton *cmdDesDownload;
    QPushButton *cmdMakeRTR;
    QLabel *lblStat;
    QLabel *lblPort;
    QLabel *lblTX;
    QLabel *lblTXHex;
    QLabel *lblRX;
    QLabel *lblRXHex;
    QComboBox *cmbPort;
    QComboBox *cmbRate;
    QComboBox *cmbParity;
    QComboBox *cmbSize;
    QComboBox *cmbStop;
    QComboBox *cmbSRC;
    QComboBox *cmbDES;
    QComboBox *cmbSrcStart;
    QComboBox *cmbSrcEnd;
    QComboBox *cmbDesStart;
    QComboBox *cmbDesEnd;
    QProgressBar *progBar;
    std::vector<QWidget *> m_tcpGroup;
    std::vector<QWidget *> m_serialGroup;
    std::vector<QWidget *> m_routerControls;
    std::vector<QWidget *> m_outerFrames;

    struct Download
    {
        toolkit::Timer *timer;
        QComboBox *startList;
        QComboBox *endList;
        QByteArray (*request)(qint16);
        QString *file;
        // Each run tells the operator at most once of requests it could not send and of reads
        // that failed.
        bool sendFailureReported = false;
        bool readFailureReported = false;
        bool overflowReported = false;
    };
    Download m_sourceDownload{};
    Download m_destinationDownload{};
};
