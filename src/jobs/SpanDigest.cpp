#include "jobs/SpanDigest.h"

SpanDigest::SpanDigest(const std::atomic<bool>& cancel, Spans spans)
    : whole(cancel) {
    whole.Restart({});
    if (spans == Spans::WholeAndEach)
        each.emplace(cancel);
}

void SpanDigest::BeginSpan(const QByteArray& path) {
    Wait();
    if (each)
        each->Restart(path);
}

void SpanDigest::Start(const CheckedFile& file, qint64 position, qint64 length) {
    BeginSpan(file.Path());
    whole.Read(file, position, length);
    if (each)
        each->Read(file, position, length);
}

void SpanDigest::StartGiven() {
    BeginSpan({});
}

void SpanDigest::Add(const char* bytes, qint64 count) {
    whole.Add(bytes, count);
    if (each)
        each->Add(bytes, count);
    whole.WaitUntilLeft(GivenBuffers - 1);
    if (each)
        each->WaitUntilLeft(GivenBuffers - 1);
    ThrowFault();
}

void SpanDigest::ThrowFault() {
    whole.ThrowFault();
    if (each)
        each->ThrowFault();
}

void SpanDigest::Wait() {
    // Both are waited for before either throws: neither may read a file that is closed meanwhile.
    whole.WaitUntilLeft(0);
    if (each)
        each->WaitUntilLeft(0);
    ThrowFault();
}

Md5Digest::Bytes SpanDigest::SpanFinal() {
    Wait();
    return each->Final();
}

void SpanDigest::Stop() {
    whole.Stop();
    if (each)
        each->Stop();
}

Md5Digest::Bytes SpanDigest::Final() {
    Wait();
    return whole.Final();
}
