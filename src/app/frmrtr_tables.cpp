// The window's Make command: defaults, the duplicate check with its bar and box, the list files.
#include "app/frmrtr.h"

#include "app/look.h"
#include "app/toolkit.h"
#include "core/listfiles.h"
#include "core/validation.h"

#include <QDir>
#include <QProgressBar>

std::optional<tables::Duplicate> frmRTR::validateAssignments()
{
    const std::optional<tables::Duplicate> duplicate =
        tables::findFirstDuplicate(m_tables, [this](int count) { progBar->setValue(count); });
    if (!duplicate) {
        return {};
    }
    // The box breaks the lines at the message's carriage returns.
    QString text = tables::duplicateMessage(*duplicate);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    toolkit::messageBoxModal(this, QMessageBox::Warning, kErrorTitle, text);
    progBar->setValue(0);
    return duplicate;
}

void frmRTR::onMakeClicked()
{
    tables::resetRouterTables(m_tables, tables::kFirstCheckedRouter);
    const bool duplicated = validateAssignments().has_value();
    progBar->setValue(0);
    if (duplicated) {
        return;
    }
    QDir().mkpath(m_filesFolder); // a write into a folder that is not there says so itself
    if (const auto failure = tables::writeListFiles(m_tables, m_filesFolder)) {
        reportError(tr("The list file \"%1\" could not be written: %2")
                        .arg(failure->file, failure->reason));
    }
}
