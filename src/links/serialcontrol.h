#pragma once

#include "core/serialsettings.h"
#include "links/portnames.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QSerialPort;

// A serial port driven by port number, settings text and an open flag. Failures return false and
// leave a sentence in errorDescription() that names the device and the reason.
class SerialControl : public QObject
{
    Q_OBJECT
public:
    explicit SerialControl(QObject *parent);

    void setCommPort(qint16 port) { m_commPort = port; }
    qint16 commPort() const { return m_commPort; }
    // Refuses a text with a part missing or a value no port takes; the old settings stay.
    bool setSettings(const QString &text);
    QString settings() const { return m_settingsText; }

    bool PortOpen() const;
    bool setPortOpen(bool open);
    // Empty when the port is not open; otherwise all that has come in and not been read.
    std::optional<QByteArray> Input();
    bool Output(QByteArrayView data);
    // Writing 0 discards everything received and not yet read, in the driver and in Qt.
    bool setInBufferCount(int count);

    QString errorDescription() const { return m_error; }
    // Why the port last closed by itself (its far end or adapter failed); empty while it is open
    // and after a close from the program.
    QString closeReason() const { return m_closeReason; }

    // The device a port number opens: the default rule unless another was given.
    void setPortNameRule(PortNameRule rule);
    QString deviceName(int port) const;

Q_SIGNALS:
    void portNameRuleChanged();

private:
    bool fail(const QString &description);

    QSerialPort *m_port;
    qint16 m_commPort = 1;
    QString m_settingsText = kDefaultSerialSettings;
    SerialSettings m_settings;
    QString m_error;
    QString m_closeReason;
    PortNameRule m_portNameRule;
};
