// The window's Make command: defaults, the duplicate check with its bar and box, the list files.
#include "app/frmrtr.h"

#include "app/look.h"
#include "app/toolkit.h"
#include "core/listfiles.h"
#include "core/validation.h"

#include <QProgressBar>

std::optional<Duplicate> frmRTR::validateAssignments()
{
    const std::optional<Duplicate> duplicate =
        findFirstDuplicate(m_tables, [this](int count) { progBar->setValue(count); });
    if (!duplicate) {
        return {};
    }
    const QString text = duplicateMessage(*duplicate);
    logEvent(QStringLiteral("message"), text);
    toolkit::messageBoxModal(this, QMessageBox::Warning, kErrorTitle, text);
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

void frmRTR::listFilesWritten(FileWorker::Ticket ticket, const FileWorkResult &result)
{
    if (ticket != m_listFilesTicket) {
        return;
    }
    m_listFilesTicket = 0;
    if (result.path.isEmpty()) {
        for (const QString &path : std::as_const(m_listFilePaths)) {
            logEvent(QStringLiteral("file written"), path);
        }
    } else {
        logEvent(QStringLiteral("file failed"), result.path + QStringLiteral(": ") + result.error);
        reportError(
            tr("The list file \"%1\" could not be written: %2").arg(result.path, result.error));
    }
}
