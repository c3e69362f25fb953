#pragma once

#include "recovery/RecoveryOutcome.h"

#include <atomic>
#include <exception>

// Thrown inside the recovery code when its caller's cancel flag is found set.
struct RecoveryCancelled {};

inline void StopIfCancelled(const std::atomic<bool>& cancel) {
    if (cancel.load())
        throw RecoveryCancelled{};
}

// Runs `work` and says how it ended: Done, Cancelled, or Failed with the fault of the file that
// failed (Unexpected for a failure of no file, such as a lack of memory).
template <typename Work> RecoveryOutcome Guarded(Work&& work) {
    RecoveryOutcome outcome;
    try {
        work();
    } catch (const RecoveryCancelled&) {
        outcome.end = RecoveryEnd::Cancelled;
    } catch (const FileIoError& error) {
        outcome.end = RecoveryEnd::Failed;
        outcome.fault = error.Fault();
    } catch (const std::exception&) {
        outcome.end = RecoveryEnd::Failed;
        outcome.fault = FileFault::Own(FileStep::None, {}, FaultReason::Unexpected);
    }
    return outcome;
}
