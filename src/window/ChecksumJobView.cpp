#include "window/ChecksumJobView.h"

#include "checksum/ComputeFileMD5.h"
#include "jobs/JobThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

ChecksumJobView::ChecksumJobView(QEventLoop& wait)
    : wait(&wait) {}

void ChecksumJobView::ShowOutcome(const JobOutcome& outcome) {
    const QString digest = outcome.end == JobOutcome::End::Done ? found : QString();
    // Queued, not blocking: the window may be gone, and with it the wait.
    QMetaObject::invokeMethod(qApp, [view = shared_from_this(), digest] {
        view->shown = digest;
        if (view->wait)
            view->wait->quit();
    });
}

void ChecksumWorker(const QByteArray& file, JobControl& control, ChecksumJobView& view) {
    RunJob(control, view, [&] {
        view.SetDigest(ComputeFileMD5(file, control.cancel));
        return JobOutcome();
    });
}
