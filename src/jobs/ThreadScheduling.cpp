#include "ThreadScheduling.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

bool LowerThreadPriority(int steps) {
    // On Linux a thread id names that thread alone to getpriority and setpriority.
    const auto thread = id_t(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno != 0)
        return false;
    return ::setpriority(PRIO_PROCESS, thread, nice + steps) == 0;
}

std::function<void()> ScheduledAsWorker(std::function<void()> body) {
    return [body = std::move(body)] {
        LowerThreadPriority(WorkerNiceSteps);
        body();
    };
}
