#include "jobs/SpanDigest.h"

SpanDigest::SpanDigest(const std::atomic<bool>& cancel, Spans spans) {
    if (spans != Spans::Each)
        whole.emplace(cancel).Restart({});
    if (spans != Spans::Whole)
        each.emplace(cancel);
}

std::array<DigestThread*, 2> SpanDigest::Threads() {
    return {whole ? &*whole : nullptr, each ? &*each : nullptr};
}

void SpanDigest::BeginSpan(const QByteArray& path) {
    Wait();
    if (each)
        each->Restart(path);
}

void SpanDigest::Start(const CheckedFile& file, qint64 position, qint64 length) {
    BeginSpan(file.Path());
    for (DigestThread* thread : Threads())
        if (thread)
            thread->Read(file, position, length);
}

void SpanDigest::StartGiven() {
    BeginSpan({});
}

void SpanDigest::Add(const char* bytes, qint64 count) {
    for (DigestThread* thread : Threads())
        if (thread)
            thread->Add(bytes, count);
    for (DigestThread* thread : Threads())
        if (thread)
            thread->WaitUntilLeft(GivenBuffers - 1);
    ThrowFault();
}

void SpanDigest::ThrowFault() {
    for (DigestThread* thread : Threads())
        if (thread)
            thread->ThrowFault();
}

void SpanDigest::Wait() {
    // Both are waited for before either throws: neither may read a file that is closed meanwhile.
    for (DigestThread* thread : Threads())
        if (thread)
            thread->WaitUntilLeft(0);
    ThrowFault();
}

Md5Digest::Bytes SpanDigest::SpanFinal() {
    Wait();
    return each->Final();
}

void SpanDigest::Stop() {
    for (DigestThread* thread : Threads())
        if (thread)
            thread->Stop();
}

Md5Digest::Bytes SpanDigest::Final() {
    Wait();
    return whole->Final();
}
