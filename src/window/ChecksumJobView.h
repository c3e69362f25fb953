#pragma once

#include "jobs/JobControl.h"
#include "jobs/JobView.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>

class QObject;

// The checksum's job in the window: its worker finds the digest, and its ending hands the digest
// to the window thread, which shows it in whatever event loop it runs then, a message box's
// included. Held by shared pointers: the worker may outlive the window.
class ChecksumJobView : public JobView {
public:
    using Ending = std::function<void(const QString& digest)>;
    // `ended` runs on the window thread once the job has ended, as long as `window` lives; it gets
    // the digest, or the empty text for none.
    ChecksumJobView(QObject& window, Ending ended);

    // On the worker's thread, before the job ends: the digest, or the empty text for none.
    void SetDigest(QString digest) { found = std::move(digest); }

    void ShowProgress(const JobProgress&) override {}
    void ShowOutcome(const JobOutcome& outcome) override;

private:
    QPointer<QObject> window;
    Ending ended;
    QString found;
};

// The checksum job's body, on its worker thread: hands `view` the digest of `file`, or the empty
// text when there is none or `control` cancels it.
void ChecksumWorker(const QByteArray& file, JobControl& control, ChecksumJobView& view);
