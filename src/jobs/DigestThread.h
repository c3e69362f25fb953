#pragma once

#include "base/CheckedFile.h"
#include "checksum/Md5Pair.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

// The MD5s of one stream, the whole one's and each part's (Md5Pair), made on a thread of its own,
// started once and fed work in order: spans of files to read and bytes already in memory. A job
// hands the work over and goes on with its copy.
class DigestThread {
public:
    DigestThread(const std::atomic<bool>& cancel, bool keepWhole);
    DigestThread(const DigestThread&) = delete;
    DigestThread& operator=(const DigestThread&) = delete;
    // Drops the work still queued and waits for the work under way.
    ~DigestThread();

    // Reads `length` bytes of `file` at `position` into the digest; the file must stay open until
    // the work is done.
    void Read(const CheckedFile& file, qint64 position, qint64 length);
    // Adds `count` bytes to the digest; they must stay as they are until the work is done.
    void Add(const char* bytes, qint64 count);
    // Waits until no more than `left` pieces of work are still queued or under way.
    void WaitUntilLeft(std::size_t left);
    // Throws the first fault of the work done, every time it is asked once there is one.
    void ThrowFault();
    // Waits for all the work, then begins a new part.
    void StartPart();
    // Waits for all the work and gives the digest of the part started last.
    Md5Hash PartFinal();
    // Waits for all the work and gives the digest of everything so far.
    Md5Hash WholeFinal();
    // Drops the work queued, ends the work under way at its next read, and waits until it has
    // ended; any work after is dropped too.
    void Stop();

private:
    struct FileSpan {
        const CheckedFile* file;
        qint64 position;
        qint64 length;
    };
    struct GivenBytes {
        const char* bytes;
        qint64 count;
    };
    using Work = std::variant<FileSpan, GivenBytes>;

    void Queue(Work work);
    void Run();
    void Do(const FileSpan& span);
    void Do(const GivenBytes& given);
    // Whether the work under way should end early: its digest will not be used.
    bool GivenUp() const { return cancel || stopped; }

    const std::atomic<bool>& cancel;
    std::atomic<bool> stopped{false};
    Md5Pair digest;
    // Allocated by the first span read, then kept.
    std::vector<char> buffer;

    std::mutex mutex; // guards what follows
    std::condition_variable workQueued;
    std::condition_variable workDone;
    std::deque<Work> queue;
    bool working = false; // a piece of work taken off the queue is under way
    bool quitting = false;
    std::exception_ptr fault;

    std::thread thread; // last: it starts once everything above is ready
};
