// mainWindow and its message loop, nothing else: scripts/idle-cpu.sh measures it and the
// no-display test runs it. With --poll the loop gets an idle function and so polls.
// Exits 0 when run returned 1.
#include "window/window.h"

#include <cstring>

namespace {

void idle() {}

}  // namespace

int main(int argc, char** argv) {
    const bool poll = argc > 1 && std::strcmp(argv[1], "--poll") == 0;
    return mainWindow.run(poll ? idle : nullptr) == 1 ? 0 : 1;
}
