#pragma once

// Loads the window's library from the program's folder and runs the window. Where the library
// cannot be loaded, says why in one line and ends the process with 1.
[[noreturn]] void StartWindow(int argc, char* argv[]);
