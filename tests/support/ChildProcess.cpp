/*
 * Starts a program through QProcess, waits for its end and hands back its exit code and both
 * output streams.
 */
#include "support/ChildProcess.h"

#include <QProcess>

namespace ChildProcess {

Result Run(const QString& program, const QStringList& arguments, const QString& folder,
           const QProcessEnvironment& environment, const QString& input) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    process.start(program, arguments);
    // The empty result carries status -1. When five minutes have passed, the QProcess destructor
    // kills the program on return.
    if (!process.waitForFinished(5 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace ChildProcess
