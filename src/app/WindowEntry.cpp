/*
 * Hands the library's unmangled C entry straight on to RunWindow, arguments unchanged.
 */
#include "app/WindowEntry.h"

#include "window/RunWindow.h"

extern "C" void PellacornRunWindow(int argc, char* argv[]) {
    RunWindow(argc, argv);
}
