#include "system.h"

bool descriptorFree()
{
    // Windows gives a process handles and sockets until memory runs out; there is no small
    // limit to keep a reserve under.
    return true;
}

std::optional<PseudoTerminal> openPseudoTerminal(QObject *, std::function<void(const QByteArray &)>,
                                                 QString *why)
{
    *why = QStringLiteral("Windows has no pseudo-terminals: link two COM ports with a null-modem "
                          "cable and give one to --serial");
    return std::nullopt;
}
