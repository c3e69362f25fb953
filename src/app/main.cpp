#include "terminal/TerminalCommand.h"
#include "window/RunWindow.h"

// A terminal command runs without a display; anything else opens the window.
int main(int argc, char* argv[]) {
    if (IsTerminalCommand(argc, argv))
        return RunTerminalCommand(argc, argv);
    RunWindow(argc, argv);
}
