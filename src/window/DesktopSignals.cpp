/*
 * Passes progress and endings to the launcher, keyed by the job's address, and the words of
 * endings to the notice.
 */
#include "window/DesktopSignals.h"

#include "base/PathParts.h"
#include "lang/LangKeys.h"
#include "lang/LangText.h"

#include <QFile>

DesktopSignals::DesktopSignals(const QWidget& window, const QDBusConnection& bus)
    : notice(window, bus)
    , launcher(bus) {}

void DesktopSignals::JobProgressed(const void* job, int percent) {
    launcher.Show(job, percent);
}

void DesktopSignals::JobEnded(const void* job, const QString& message) {
    // Done even without a message, or a job that ends silently would stay in the launcher's
    // progress.
    launcher.Finish(job);
    if (!message.isEmpty())
        notice.Send(message);
}

void DesktopSignals::ChecksumEnded(const QByteArray& file, const QString& digest) {
    if (digest.isEmpty())
        return;
    notice.Send(QFile::decodeName(FileNamePart(file)) + QLatin1Char('\n') +
                GetLangText(LangKey::Md5Label) + QLatin1Char(' ') + digest);
}
