/*
 * Clears two bits in the effective capabilities of a short-lived thread and does the work there;
 * the join means that the work has ended on return.
 */
#include "support/OrdinaryUser.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

bool RunAsOrdinaryUser(const std::function<void()>& work) {
    bool dropped = false;
    std::thread([&] {
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        dropped = ::syscall(SYS_capget, &header, data) == 0;
        // Both capabilities have numbers below 32, so the first element holds them.
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = dropped && ::syscall(SYS_capset, &header, data) == 0;
        work();
    }).join();
    return dropped;
}
