#pragma once

// The window lives in a library of its own beside the program, loaded only when the window is
// opened: a terminal command then loads neither Qt's GUI nor the window's code, and starts as
// quickly as a program of Qt's core alone.

// The name of the library, in the program's own folder.
inline constexpr char WindowLibraryName[] = "pellacorn-window.so";

// The library's one entry: opens the window and runs it until it is closed, then ends the
// process; without a display, says so in one line and ends with 1.
extern "C" [[noreturn]] void PellacornRunWindow(int argc, char* argv[]);
inline constexpr char WindowEntryName[] = "PellacornRunWindow";
