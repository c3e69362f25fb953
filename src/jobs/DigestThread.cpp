/*
 * Computes MD5s on a worker thread while the caller goes on with other work. Read and Add queue
 * pieces, which Run takes in order and feeds to `digest` through the matching Do. The mutex guards
 * the queue and the flags, but not the digest itself: StartPart and the Final calls first wait
 * until the worker is idle. A fault on the worker is kept until the caller asks for it with
 * ThrowFault.
 */
#include "jobs/DigestThread.h"

#include <algorithm>

namespace {
// Large enough that the digest, not the reading, sets the pace.
constexpr qint64 ReadBufferSize = 1024 * 1024;
} // namespace

// The thread may enter Run at once, so the members that Run uses must be declared before `thread`.
DigestThread::DigestThread(const std::atomic<bool>& cancel, bool keepWhole)
    : cancel(cancel)
    , digest(keepWhole)
    , thread([this] { Run(); }) {}

DigestThread::~DigestThread() {
    // Stop drops the queued work first; otherwise Run would finish it before it quits.
    Stop();
    {
        const std::lock_guard lock(mutex);
        quitting = true;
    }
    workQueued.notify_one();
    thread.join();
}

void DigestThread::Queue(Work work) {
    {
        const std::lock_guard lock(mutex);
        // Work after a fault or a stop would make a digest that nothing uses.
        if (fault || stopped)
            return;
        queue.push_back(work);
    }
    workQueued.notify_one();
}

// Only the file's address is queued, so the file must outlive the work.
void DigestThread::Read(const CheckedFile& file, qint64 position, qint64 length) {
    Queue(FileSpan{&file, position, length});
}

void DigestThread::Add(const char* bytes, qint64 count) {
    Queue(GivenBytes{bytes, count});
}

void DigestThread::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        workQueued.wait(lock, [this] { return quitting || !queue.empty(); });
        if (queue.empty())
            return;
        const Work work = queue.front();
        queue.pop_front();
        // Set under the same lock as the pop, so that a waiter cannot miss the piece in hand.
        working = true;
        lock.unlock();
        std::exception_ptr failed;
        try {
            std::visit([this](const auto& item) { Do(item); }, work);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        working = false;
        // The first fault wins, and clearing the queue lets waiters return without the remaining
        // work.
        if (failed && !fault) {
            fault = failed;
            queue.clear();
        }
        workDone.notify_all();
    }
}

void DigestThread::Do(const FileSpan& span) {
    if (buffer.empty())
        buffer.resize(size_t(ReadBufferSize));
    // With the 1048576-byte buffer, a span of 2621440 bytes takes two full reads and one of
    // 524288, if no read falls short.
    for (qint64 done = 0; done < span.length && !GivenUp();) {
        const qint64 got =
            span.file->ReadAt(buffer.data(), std::min(qint64(buffer.size()), span.length - done),
                              span.position + done);
        // A file that ends early is the copy's to report, which reads the same bytes.
        if (got == 0)
            return;
        digest.Add(buffer.data(), size_t(got));
        done += got;
    }
}

void DigestThread::Do(const GivenBytes& given) {
    if (!GivenUp())
        digest.Add(given.bytes, size_t(given.count));
}

// With `left` 1, two pieces queued and one in hand, this waits for two to finish. Pieces finish in
// order, so the oldest are done first.
void DigestThread::WaitUntilLeft(std::size_t left) {
    std::unique_lock lock(mutex);
    workDone.wait(lock, [&] { return queue.size() + (working ? 1 : 0) <= left; });
}

void DigestThread::ThrowFault() {
    const std::lock_guard lock(mutex);
    if (fault)
        std::rethrow_exception(fault);
}

void DigestThread::StartPart() {
    WaitUntilLeft(0);
    digest.StartPart();
}

// Does not report a kept fault; ThrowFault does that.
Md5Hash DigestThread::PartFinal() {
    WaitUntilLeft(0);
    return digest.PartFinal();
}

Md5Hash DigestThread::WholeFinal() {
    WaitUntilLeft(0);
    return digest.WholeFinal();
}

void DigestThread::Stop() {
    std::unique_lock lock(mutex);
    stopped = true;
    queue.clear();
    // Once the piece in hand is done, the worker no longer uses the caller's files or bytes.
    workDone.wait(lock, [this] { return !working; });
}
