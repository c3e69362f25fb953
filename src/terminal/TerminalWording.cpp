#include "terminal/TerminalWording.h"

#include "base/QuotedName.h"
#include "lang/ReasonWords.h"

namespace {

QString StepWords(FileStep step) {
    switch (step) {
    case FileStep::Open:
        return QStringLiteral("open");
    case FileStep::Create:
        return QStringLiteral("create");
    case FileStep::Read:
        return QStringLiteral("read");
    case FileStep::Write:
        return QStringLiteral("write");
    case FileStep::Close:
        return QStringLiteral("close");
    case FileStep::Replace:
        return QStringLiteral("replace");
    case FileStep::Remove:
        return QStringLiteral("remove");
    case FileStep::None:
        break;
    }
    return {};
}

} // namespace

const Wording& TerminalWording() {
    static const Wording wording{BuiltInText, [](const QByteArray& path) {
                                     return QString::fromLocal8Bit(QuotedName(path));
                                 }};
    return wording;
}

QString ReasonInEnglish(const FileFault& fault) {
    return ReasonWords(fault, TerminalWording());
}

QString FaultWords(const FileFault& fault) {
    const QString reason = ReasonInEnglish(fault);
    // The one file that a job reads and the one that it writes without a name of their own.
    if (fault.path.isEmpty() && fault.step == FileStep::Read)
        return QStringLiteral("cannot read standard input: ") + reason;
    if (fault.path.isEmpty() && (fault.step == FileStep::Write || fault.step == FileStep::Close))
        return QStringLiteral("cannot %1 standard output: %2").arg(StepWords(fault.step), reason);
    if (fault.path.isEmpty())
        return reason;
    // A file that is refused for what it holds, where no step of reading or writing failed.
    if (fault.step == FileStep::None)
        return QString::fromLocal8Bit(QuotedName(fault.path)) + QStringLiteral(": ") + reason;
    return QStringLiteral("cannot %1 %2: %3")
        .arg(StepWords(fault.step), QString::fromLocal8Bit(QuotedName(fault.path)), reason);
}
