#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// What a file operation of a job was doing when it failed; None for a failure of no file.
// Replace: putting a complete new file in the place of an existing one.
enum class FileStep { None, Open, Create, Read, Write, Close, Replace };

// A failed file operation: which step, on which file, and why, in the system's words where the
// system gave the reason. Each view words it in its own way.
struct FileFault {
    FileStep step = FileStep::None;
    QByteArray path; // the system's bytes; empty when no file was involved
    QString reason;
};

// Raised when an open, a read, a write or a close of a job's file fails.
class FileIoError : public std::runtime_error {
public:
    explicit FileIoError(FileFault fault);
    const FileFault& Fault() const { return fault; }

private:
    FileFault fault;
};
