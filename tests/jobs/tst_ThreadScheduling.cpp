/*
 * Checks that lowering a thread's priority changes the nice value of that thread alone, by
 * lowering it on short-lived threads and comparing the values read.
 */
#include "ThreadScheduling.h"

#include <QtTest>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// Linux keeps a nice value for each thread, so PRIO_PROCESS with a thread id reads the calling
// thread's own.
int ThreadNice() {
    return ::getpriority(PRIO_PROCESS, id_t(::gettid()));
}

} // namespace

class TestThreadScheduling : public QObject {
    Q_OBJECT
private slots:
    void loweringReadsBackOnTheThreadWhereTheKernelAllowsIt() {
        int before = 0;
        int after = 0;
        bool lowered = false;
        std::thread([&] {
            before = ThreadNice();
            lowered = LowerThreadPriority(3);
            after = ThreadNice();
        }).join();
        // Nice values end at 19, hence the cap; a refused change must leave the old value.
        QCOMPARE(after, lowered ? std::min(before + 3, 19) : before);
    }

    void loweringLeavesTheOtherThreadsAlone() {
        const int mine = ThreadNice();
        std::thread([] { LowerThreadPriority(3); }).join();
        QCOMPARE(ThreadNice(), mine);
    }

    void aWorkerRunsItsBodyLoweredAndItsStarterStaysAsItWas() {
        const int mine = ThreadNice();
        int seen = mine;
        std::thread(ScheduledAsWorker([&] { seen = ThreadNice(); })).join();
        QCOMPARE(seen, std::min(mine + WorkerNiceSteps, 19));
        QCOMPARE(ThreadNice(), mine);
    }
};

QTEST_GUILESS_MAIN(TestThreadScheduling)
#include "tst_ThreadScheduling.moc"
