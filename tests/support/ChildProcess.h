#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end and keeps what it said, for the tests that start other processes.
namespace ChildProcess {

struct Result {
    int status = -1; // the exit status; -1 when the program did not start, crashed or took too long
    QByteArray out;
    QByteArray err;
};

// Runs `program` in `folder` (the test's own when empty) with `environment`, reading `input` as
// its standard input when given; a program still running after five minutes is killed.
Result Run(const QString& program, const QStringList& arguments, const QString& folder = {},
           const QProcessEnvironment& environment =
               QProcessEnvironment(QProcessEnvironment::InheritFromParent),
           const QString& input = {});

} // namespace ChildProcess
