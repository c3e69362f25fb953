// The least that a terminal command of ours can start with: a program that loads Qt Core alone
// and prints a version line, as pellacorn --version does. bench/terminal.sh times its start
// beside pellacorn's.
#include <QtGlobal>
#include <cstdio>

int main() {
    std::printf("qt_core_start %s\n", qVersion());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
