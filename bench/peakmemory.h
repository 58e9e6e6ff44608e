#pragma once

#include "procstatus.h"

// The process's peak resident memory so far, in KiB; -1 where the system does not say.
inline long long peakKiB()
{
    return testsupport::statusKiB(QStringLiteral("self"), "VmHWM");
}
