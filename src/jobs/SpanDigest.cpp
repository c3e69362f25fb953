#include "jobs/SpanDigest.h"

SpanDigest::SpanDigest(const std::atomic<bool>& cancel, Spans spans)
    : spans(spans)
    , thread(cancel, spans != Spans::Each) {}

void SpanDigest::BeginSpan() {
    Wait();
    if (spans != Spans::Whole)
        thread.StartPart();
}

void SpanDigest::Start(const CheckedFile& file, qint64 position, qint64 length) {
    BeginSpan();
    thread.Read(file, position, length);
}

void SpanDigest::StartGiven() {
    BeginSpan();
}

void SpanDigest::Add(const char* bytes, qint64 count) {
    thread.Add(bytes, count);
    thread.WaitUntilLeft(GivenBuffers - 1);
    thread.ThrowFault();
}

void SpanDigest::Wait() {
    // The span is waited for before it throws: it may not read a file that is closed meanwhile.
    thread.WaitUntilLeft(0);
    thread.ThrowFault();
}

Md5Hash SpanDigest::SpanFinal() {
    Wait();
    return thread.PartFinal();
}

void SpanDigest::Stop() {
    thread.Stop();
}

Md5Hash SpanDigest::Final() {
    Wait();
    return thread.WholeFinal();
}
