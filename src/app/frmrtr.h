#pragma once

#include "app/closeguard.h"
#include "app/controltable.h"
#include "app/namedownloads.h"
#include "app/panelstate.h"
#include "app/toolkit.h"
#include "app/trafficdisplay.h"
#include "core/commands.h"
#include "core/namesdownload.h"
#include "core/namesfilewriter.h"
#include "core/porttables.h"
#include "core/sessionlog.h"
#include "core/validation.h"
#include "links/commandline.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

class QComboBox;
class QScrollArea;
class QTimer;
class SerialControl;
class TcpControl;

// How often the link monitors and a names download tick. Unless set: the status twice a second
// and the serial port once (an operator sees a change within a second), and names requests at the
// request pace.
struct MonitorIntervals
{
    std::chrono::milliseconds status{500};
    std::chrono::milliseconds port{1000};
    std::chrono::milliseconds download{kRequestPace};
};

// The panel's one window. Handlers are named for what they answer: the operator's controls
// (onTakeClicked) and the timers and links (onStatusTick); they call the logic of the core and
// the links.
class frmRTR : public QWidget, private FormControls
{
    Q_OBJECT
public:
    // The names and list files are written in filesFolder, which is made when first needed.
    explicit frmRTR(const QString &filesFolder, QWidget *parent = nullptr);
    // Presets the address, port and serial port the command line gave.
    void applyCommandLine(const CommandLine &line);
    // Tests run the panel at a faster pace.
    void setMonitorIntervals(const MonitorIntervals &intervals);
    // Each event from now on is logged there (nothing when null); the log outlives the window or
    // is taken away first. A log that fails is told once and dropped.
    void setSessionLog(SessionLog *log);

    // The links, timers and tables inside the window, for tests and benchmarks to watch and steer.
    struct Internals
    {
        TcpControl *tcp;
        SerialControl *serial;
        QTimer *statusTimer;
        QTimer *portTimer;
        QTimer *sourceTimer;
        QTimer *destinationTimer;
        NamesFileWriter *sourceWriter;
        NamesFileWriter *destinationWriter;
        // Nothing in the window assigns port table entries, so tests fill them here.
        PortTables *portTables;
        // Switches the controls that follow the link state, as a monitor tick does.
        std::function<void(bool)> enableRouterControls;
        // The duplicate check with its bar and message box, as the Make command runs it; the
        // first duplicate, which stops Make.
        std::function<std::optional<Duplicate>()> validateAssignments;
    };
    // The seam steers the window, so only a window that may be changed hands it out.
    Internals internals()
    {
        return {m_tcp,
                m_serial,
                timeStat,
                timePort,
                timeSrc,
                timeDes,
                m_downloads->writer(NamesDownload::Kind::Source),
                m_downloads->writer(NamesDownload::Kind::Destination),
                &m_tables,
                [this](bool enabled) { enableRouterControls(enabled); },
                [this] { return validateAssignments(); }};
    }

    const PanelState &panelState() const { return m_state; }

    // The controls that follow the link state, in the order they are switched.
    using FormControls::routerControlSet;

protected:
    // Whether the window goes now is the close guard's to say (closeguard.h).
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // The window at the design's size where the screen has room for it, else the form scrolled
    // within what the screen's available area holds, and within that area.
    void fitToScreen();
    void enableRouterControls(bool enabled);
    std::optional<Duplicate> validateAssignments();

    void setUpForm();

    // Connection mode.
    void onConnectionModeClicked(int index);
    void applyConnectionMode();

    // Send path. sendCommand is false only when the link refused the bytes
    // (a text of nothing but spaces is not sent, and that is no failure).
    bool sendCommand(const QByteArray &text);
    // An "Error" box for what the operator just did: modal to the window, it does not hold up
    // the timers; the same text is not shown twice at once.
    void reportError(const QString &text);
    // The same, waiting for the operator: for what the operator just did.
    void reportErrorNow(const QString &text);
    // For what the panel tells on its own (a download's end, a file, a loss): the box leaves the
    // keyboard with the window, so that a key meant for Take still takes. A report while one is
    // open joins it, newest last, rather than piling up over the window.
    void reportUnasked(const QString &text);
    // Return, Enter and Escape close the newest report while one is open, and press nothing
    // else: a key to dismiss a box must not send the take again.
    void watchKeysForReports(QMessageBox *box);
    bool closeNewestReport();
    // Once controls were switched off: a focus one of them had goes where typing changes
    // nothing. When the link went down, that is the way back to it (Connect, or Apply for the
    // serial port), so the natural next key does the natural thing; otherwise the first usable
    // control after the link's group where a repeated key changes nothing (no button, no mode
    // box).
    enum class LinkNow { Up, Down };
    void keepFocusFrom(QWidget *focused, LinkNow link = LinkNow::Up);

    // TCP link.
    void closeTcp();
    void onConnectClicked();
    void onCloseClicked();
    void onStatusTick();
    void onTcpDataArrival();

    // Serial link. Each port list item's tooltip names the device it opens.
    void onPortNameRuleChanged();
    void onPortClicked();
    void onPortTick();
    void onGetClicked();
    // Reads the serial input; tells the operator when input was lost to its bound, in one box
    // whose count grows while it is open.
    std::optional<QByteArray> readSerialInput();
    void onClearClicked();

    // Take and name downloads.
    void onTakeClicked();
    void startDownload(NamesDownload::Kind kind);
    NameDownloads::Needs downloadNeeds();

    // The session log, when there is one.
    // Each line names the link it is about: a link's own events and traffic name that link,
    // whichever mode is chosen; the rest name the chosen mode's link.
    enum class LogLink { Chosen, Tcp, Serial };
    QString logLink(LogLink link = LogLink::Chosen) const;
    void onTcpEnded();
    void logEvent(LogEvent event, const QString &detail = QString(),
                  LogLink link = LogLink::Chosen);
    void logTraffic(LogLink link, LogDirection direction, QByteArrayView bytes);

    // Router list files.
    void onMakeClicked();
    void onListFilesWritten(FileWorker::Ticket ticket, const FileWorkResult &result);

    // Files whose old file another program holds open: written later, or given up at the close.
    void reportWaiting(const QString &path);
    void onWaitingFileEnded(const QString &path, const QString &error);
    void onWaitingGivenUp(const std::vector<FileWorkResult> &given);
    void reportFileFailed(const QString &path, const QString &error);
    bool isNamesFile(const QString &path) const;
    QStringList waitingNames() const;
    CloseNeeds closeNeeds();

    PanelState m_state;
    QScrollArea *m_formArea;
    QMargins m_fittedFrame;
    bool m_watchingScreens = false;
    PortTables m_tables;
    QString m_filesFolder;

    // The files are written on a thread of their own, so that the disk never holds the window.
    FileWorker *m_files;
    FileWorker::Ticket m_listFilesTicket = 0;
    QStringList m_listFilePaths;
    QStringList m_waitingFiles;
    CloseGuard *m_closeGuard;
    SessionLog *m_log = nullptr;
    bool m_serialOpenLogged = false;
    TcpControl *m_tcp;
    SerialControl *m_serial;
    toolkit::Timer *timeStat;
    toolkit::Timer *timePort;
    toolkit::Timer *timeSrc;
    toolkit::Timer *timeDes;
    TrafficDisplay *m_traffic;

    QPointer<QMessageBox> m_serialLossBox;
    QPointer<QMessageBox> m_report;
    QList<QPointer<QMessageBox>> m_openReports; // oldest first
    qint64 m_serialLossShown = 0;
    NameDownloads *m_downloads;
};
