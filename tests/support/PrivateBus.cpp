#include "support/PrivateBus.h"

#include <QFile>

namespace {

// A session bus that listens in the folder %1, lets every connection own any name and talk to any
// other, and names no folder of services to start.
const char* const Configuration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateBus::PrivateBus() {
    const QString configuration = folder.filePath(QStringLiteral("bus.conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QString::fromUtf8(Configuration).arg(folder.path()).toUtf8()) < 0)
        return;
    file.close();
    // The daemon prints its address on a line of its own once it listens.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    while (!daemon.canReadLine() && daemon.waitForReadyRead(10'000)) {
    }
    address = QString::fromUtf8(daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    daemon.kill();
    daemon.waitForFinished();
}
