// idle-window [--poll]: mainWindow's loop with no idle function, as the viewer runs between key
// presses, or with an idle function that does nothing, as a polling loop does. Writes "ready"
// once the window is up; scripts/idle-cpu.sh measures it.
#include "window/window.h"

#include <cstring>
#include <iostream>

namespace {
void nothing() {}
}  // namespace

int main(int argc, char** argv) {
    const bool poll = argc == 2 && std::strcmp(argv[1], "--poll") == 0;
    if (mainWindow.getHwnd() == nullptr) return 1;
    std::cout << "ready" << std::endl;
    return mainWindow.run(poll ? nothing : nullptr) == 1 ? 0 : 1;
}
