#pragma once

#include <atomic>

// What the starter of a job shares with its worker. Each view that runs jobs owns one per kind of
// job, so that one split and one join can run beside each other.
struct JobControl {
    // Set by a cancel, cleared by a start; read by the worker before each piece and each step of
    // its copy.
    std::atomic<bool> cancel{false};
    // True from a start until the worker's last effect on its view is done.
    std::atomic<bool> running{false};
};

// The cancel flag of work that runs to its end whatever happens: nothing ever sets it.
inline const std::atomic<bool> NeverCancelled{false};
