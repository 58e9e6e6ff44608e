/*
 * Prints lines to standard output, flushing after each, and ends the process with a status after
 * writing an error to standard error.
 */
#include "console.h"

#include <QTextStream>

#include <cstdio>
#include <cstdlib>

void say(const QString &line)
{
    static QTextStream out(stdout);
    out << line << Qt::endl;
}

void usageError(const QString &why)
{
    std::fprintf(stderr, "%s\nTry 'rtrsim --help'.\n", qPrintable(why));
    std::exit(kUsageError);
}

void runError(const QString &why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(kRunError);
}
