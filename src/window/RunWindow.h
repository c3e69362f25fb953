#pragma once

// Opens the window and runs it until it is closed, then ends the process with the event loop's
// exit code. Where no display can be reached, says so in one line and ends with 1.
[[noreturn]] void RunWindow(int argc, char* argv[]);
