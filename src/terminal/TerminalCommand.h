#pragma once

// Pellacorn's jobs from a terminal: `pellacorn split|join|md5 …`, `--help` and `--version`.
// Everything else (no arguments, or only Qt's own options such as -platform) opens the window.

// True when the arguments name a terminal command rather than the window.
bool IsTerminalCommand(int argc, char* argv[]);

// Runs the command and returns the exit status: 0 success, 1 failure, 2 a usage error, 130
// interrupted. Needs no display.
int RunTerminalCommand(int argc, char* argv[]);
