#pragma once

#include <QString>

// What the simulator says: one line at a time on standard output, and the two ways it ends early.
inline constexpr int kRunError = 1;
inline constexpr int kUsageError = 2;

void say(const QString &line);
// Errors are sentences as the panel's are (a capital, quotes around a path, a full stop), with no
// program name before them; a developer's tool, the simulator does not translate them.
// A bad command line: the reason and a hint, status kUsageError.
[[noreturn]] void usageError(const QString &why);
// A link or a file that cannot be used: the reason, status kRunError.
[[noreturn]] void runError(const QString &why);
