#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus message bus of the test's own, for the life of the object. It starts no service on
// demand: the services that the test registers on it are all there are, whatever the machine has
// installed.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The address to connect to; empty when the bus could not be started.
    QString Address() const { return address; }

private:
    QTemporaryDir folder;
    QProcess daemon;
    QString address;
};
