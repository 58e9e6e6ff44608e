/*
 * Accepts literal IP addresses, IPv6 included, or names QUrl can ACE-encode.
 */
#include "links/tcpaddress.h"

#include <QHostAddress>
#include <QUrl>

bool isUsableHost(const QString &host)
{
    return !host.isEmpty() && (!QHostAddress(host).isNull() || !QUrl::toAce(host).isEmpty());
}
