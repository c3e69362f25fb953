#include "window/ChecksumJobView.h"

#include "checksum/ComputeFileMD5.h"
#include "jobs/JobThread.h"

#include <QCoreApplication>
#include <QMetaObject>

ChecksumJobView::ChecksumJobView(QObject& window, Ending ended)
    : window(&window)
    , ended(std::move(ended)) {}

void ChecksumJobView::ShowOutcome(const JobOutcome& outcome) {
    const QString digest = outcome.end == JobOutcome::End::Done ? found : QString();
    // Queued, not blocking: the window may be gone. Posted to the application, which outlives
    // every window, and looked at there, on the window thread.
    QMetaObject::invokeMethod(qApp, [window = window, ended = ended, digest] {
        if (window)
            ended(digest);
    });
}

void ChecksumWorker(const QByteArray& file, JobControl& control, ChecksumJobView& view) {
    RunJob(control, view, [&] {
        view.SetDigest(ComputeFileMD5(file, control.cancel));
        return JobOutcome();
    });
}
