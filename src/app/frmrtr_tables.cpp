// The window's Make command: defaults, the duplicate check with its bar and box, the list files.
#include "app/frmrtr.h"

#include "app/look.h"
#include "app/toolkit.h"
#include "core/listfiles.h"
#include "core/validation.h"

#include <QProgressBar>

// Make resets the tables, looks for a duplicate and, if there is none, hands the list files to the
// file worker. The outcome arrives later in its own handler, which uses the ticket and the paths
// kept from the request to match and report it.
std::optional<Duplicate> frmRTR::validateAssignments()
{
    const std::optional<Duplicate> duplicate =
        findFirstDuplicate(m_tables, [this](int count) { progBar->setValue(count); });
    if (!duplicate) {
        return {};
    }
    const QString text = duplicateMessage(*duplicate);
    logEvent(LogEvent::Message, text);
    toolkit::messageBoxModal(this, QMessageBox::Warning, kErrorTitle, text);
    // The box blocks until it is closed, so the bar keeps its last count until then.
    progBar->setValue(0);
    return duplicate;
}

void frmRTR::onMakeClicked()
{
    resetRouterTables(m_tables, kFirstCheckedRouter);
    const bool duplicated = validateAssignments().has_value();
    progBar->setValue(0);
    if (duplicated) {
        return;
    }
    const std::vector<FileToWrite> files = listFilesToWrite(m_tables, m_filesFolder);
    m_listFilePaths.clear();
    for (const FileToWrite &file : files) {
        m_listFilePaths.append(file.path);
    }
    m_listFilesTicket = m_files->writeFiles(files);
}

void frmRTR::onListFilesWritten(FileWorker::Ticket ticket, const FileWorkResult &result)
{
    // A newer Make has replaced the ticket, so an older result is dropped.
    if (ticket != m_listFilesTicket) {
        return;
    }
    m_listFilesTicket = 0;
    for (const QString &path : std::as_const(m_listFilePaths)) {
        m_waitingFiles.removeAll(path);
        if (path == result.path) {
            reportFileFailed(result.path, result.error);
            // Paths after the failed one get no report.
            break;
        }
        if (result.waiting.contains(path)) {
            reportWaiting(path);
        } else {
            logEvent(LogEvent::FileWritten, path);
        }
    }
}
