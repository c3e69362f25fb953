#include "app/StartWindow.h"
#include "terminal/TerminalCommand.h"

namespace {

enum class Front { Terminal, Window };

// The one choice of front: a terminal command runs without a display; anything else opens the
// window.
Front ChosenFront(int argc, char* argv[]) {
    return IsTerminalCommand(argc, argv) ? Front::Terminal : Front::Window;
}

} // namespace

int main(int argc, char* argv[]) {
    if (ChosenFront(argc, argv) == Front::Terminal)
        return RunTerminalCommand(argc, argv);
    StartWindow(argc, argv);
}
