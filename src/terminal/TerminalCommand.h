#pragma once

// Pellacorn's jobs from a terminal: `pellacorn split|join|md5 …`, `--help` and `--version`.
// Everything else (no arguments, Qt's own options such as -platform, or files) opens the window.

// True when the first argument names a terminal command, or is an option and not one of Qt's;
// any other word is a file for the window, so that a file named like a command is reached as
// `./split`.
bool IsTerminalCommand(int argc, char* argv[]);

// Runs the command and returns the exit status: 0 success, 1 failure, 2 a usage error, 130
// interrupted. Needs no display.
int RunTerminalCommand(int argc, char* argv[]);
