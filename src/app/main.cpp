#include "app/StartWindow.h"
#include "terminal/TerminalCommand.h"
#include "window/WindowOptions.h"

#include <cstring>

namespace {

enum class Front { Terminal, Window };

// The one choice of front: a terminal command runs without a display; anything else, a file or
// the window's own option among it, opens the window.
Front ChosenFront(int argc, char* argv[]) {
    const bool windowOption = argc >= 2 && std::strcmp(argv[1], ChecksumOption) == 0;
    return IsTerminalCommand(argc, argv) && !windowOption ? Front::Terminal : Front::Window;
}

} // namespace

int main(int argc, char* argv[]) {
    if (ChosenFront(argc, argv) == Front::Terminal)
        return RunTerminalCommand(argc, argv);
    StartWindow(argc, argv);
}
