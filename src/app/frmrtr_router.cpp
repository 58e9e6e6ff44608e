// The window's take handler, and what its name downloads need of it.
#include "app/frmrtr.h"

#include "app/toolkit.h"
#include "core/commands.h"
#include "core/downloadend.h"
#include "links/serialcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

void frmRTR::onTakeClicked()
{
    LevelSet levels{};
    for (int level = 1; level <= kLevelCount; ++level) {
        // The boxes count from 1 and the set from 0: box 1 fills levels[0]. A partly checked box
        // counts as off.
        levels[level - 1] = chkLevel[level]->checkState() == Qt::Checked;
    }
    // Item k of a number list is port k; a list with nothing picked reads 0.
    if (!sendCommand(takeCommand(levels, cmbSRC->currentIndex() + 1, cmbDES->currentIndex() + 1))) {
        reportError(tr("The command could not be sent: the router link is down."));
    }
}

void frmRTR::startDownload(NamesDownload::Kind kind)
{
    // Noted before start(), which disables both download buttons: a disabled widget loses the
    // focus, and afterwards it could not be told which had it.
    QWidget *const focused = focusWidget();
    m_downloads->start(kind);
    keepFocusFrom(focused);
}

NameDownloads::Needs frmRTR::downloadNeeds()
{
    // Filled by position, so the order must be that of the fields in Needs. The reporting, waiting
    // and superseding callbacks have the same signature: swapped, they would still compile. Each
    // captures the window, which must outlive the downloads' calls.
    return {
        [this](const QByteArray &request) { return sendCommand(request); },
        [this] { return !m_state.useTcp; },
        [this] { return readSerialInput(); },
        [this] {
            m_serial->clearInput();
            m_traffic->clearReceived();
        },
        [this](const QByteArray &bytes) { m_traffic->showReceived(bytes); },
        [this](const QString &sentence) { reportUnasked(sentence); },
        [this](LogEvent event, const QString &detail) { logEvent(event, detail); },
        [this](const QString &path) { reportWaiting(path); },
        [this](const QString &path) { m_waitingFiles.removeAll(path); },
        [this] { m_closeGuard->downloadEnded(); },
    };
}
