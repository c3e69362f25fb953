#include "terminal/TerminalJobView.h"

#include <QtTest>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What a view writes to its standard error, kept in memory.
class Errors {
public:
    Errors()
        : stream(::open_memstream(&text, &size)) {}
    ~Errors() {
        std::fclose(stream);
        std::free(text);
    }
    Errors(const Errors&) = delete;
    Errors& operator=(const Errors&) = delete;

    std::FILE* Stream() const { return stream; }
    QByteArray Written() {
        std::fflush(stream);
        return QByteArray(text, qsizetype(size));
    }

private:
    char* text = nullptr;
    size_t size = 0;
    std::FILE* stream;
};

// Standard output turned into a pipe for as long as this lives; what reached it so far can be
// read without waiting for more.
class CapturedOutput {
public:
    CapturedOutput() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            qFatal("no pipe");
        reader = ends[0];
        saved = ::dup(STDOUT_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
    }
    ~CapturedOutput() {
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(reader);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    QByteArray Arrived() const {
        QByteArray arrived;
        char buffer[4096];
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
            arrived.append(buffer, got);
        return arrived;
    }

private:
    int reader = -1;
    int saved = -1;
};

} // namespace

// How the terminal reports a job's ending beside the words of a failure: the job's notes as
// warnings on standard error, and on request the joined file's match on standard output.
class TestTerminalOutcome : public QObject {
    Q_OBJECT

private slots:
    // The same notes as the window's, in the terminal's English with every name quoted.
    void notesAreWarnings() {
        JobOutcome outcome{
            JobOutcome::End::Done,
            {},
            {},
            {ChecksumCheck::Result::Unchecked, "/d/a b.md5",
             FileFault::Own(FileStep::Read, "/d/a b.md5", FaultReason::ListMalformed)}};
        outcome.leftovers.cutShort = "/d/a b.003";
        Errors errors;
        TerminalJobView view(errors.Stream(), "/d/a b.001");

        view.ShowOutcome(outcome);

        QCOMPARE(errors.Written(),
                 QByteArray("pellacorn: warning: '/d/a b.003' was left cut short.\n"
                            "pellacorn: warning: The joined file could not be checked against "
                            "'/d/a b.md5': no checksum line in md5sum's format\n"));
        QCOMPARE(view.ExitStatus(), 0);
    }

    // With -v, the match is told as md5sum -c tells it, at once: a line held back would come
    // after whatever the next program in a pipe says.
    void aMatchReachesStandardOutputAtOnce() {
        const JobOutcome outcome{
            JobOutcome::End::Done, {}, {}, {ChecksumCheck::Result::Matched, "/d/a.md5", {}}};
        Errors errors;
        CapturedOutput output;
        TerminalJobView view(errors.Stream(), "/d/a.001", true);

        view.ShowOutcome(outcome);

        QCOMPARE(output.Arrived(), QByteArray("'a': matches '/d/a.md5'\n"));
        QCOMPARE(errors.Written(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestTerminalOutcome)
#include "tst_TerminalOutcome.moc"
