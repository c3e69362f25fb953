#pragma once

#include "jobs/JobControl.h"
#include "jobs/JobView.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <memory>

class QEventLoop;

// The checksum's job in the window: its worker finds the digest, and its ending hands the digest
// to the window thread and ends the window's wait for it. Held by shared pointers: the worker may
// outlive the wait when the window closes first.
class ChecksumJobView : public JobView, public std::enable_shared_from_this<ChecksumJobView> {
public:
    explicit ChecksumJobView(QEventLoop& wait);

    // On the worker's thread, before the job ends: the digest, or the empty text for none.
    void SetDigest(QString digest) { found = std::move(digest); }
    // On the window thread: what the ended job found; empty until then, and after a failure.
    QString Digest() const { return shown; }

    void ShowProgress(const JobProgress&) override {}
    void ShowOutcome(const JobOutcome& outcome) override;

private:
    QPointer<QEventLoop> wait;
    QString found;
    QString shown;
};

// The checksum job's body, on its worker thread: hands `view` the digest of `file`, or the empty
// text when there is none or `control` cancels it.
void ChecksumWorker(const QByteArray& file, JobControl& control, ChecksumJobView& view);
