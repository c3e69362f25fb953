#pragma once

// Work that must run to its end once begun, such as the copy over an old file, which cut part
// way would leave neither the old file nor the new one. While any runs, a signal that ends the
// program and the window's close wait for it, unless StopWorkAndEndBySignal asks it to stop and
// undo what it did.
class UnstoppableWork {
public:
    UnstoppableWork();
    // Ends the program by a signal that came meanwhile, once no other such work runs.
    ~UnstoppableWork();
    UnstoppableWork(const UnstoppableWork&) = delete;
    UnstoppableWork& operator=(const UnstoppableWork&) = delete;
};

// Ends the program by `signal`, as the system's default action for it does: at once, or once
// the unstoppable work that runs is done. Safe to call from a signal handler.
void EndBySignal(int signal);

// Ends the program by `signal` as EndBySignal does, but asks the unstoppable work that runs, and
// any that begins later, to stop and undo what it did rather than waiting for it: the copy over
// an old file gives it its own bytes back. The program then ends at EndIfWorkStopped, once the
// job has said what it left. Safe to call from a signal handler.
void StopWorkAndEndBySignal(int signal);

// Ends the program by the signal that StopWorkAndEndBySignal received, once what the program
// wrote is out; returns when none came.
void EndIfWorkStopped();

// Returns once no unstoppable work runs.
void WaitForUnstoppableWork();

// Hands INT, TERM and HUP to `handler`, but for one that the program was started to ignore: a
// job started in the background of a script ignores Ctrl-C, as the shell meant it to.
void HandleEndingSignals(void (*handler)(int signal));
