// with-sway [--scale S] COMMAND [ARGUMENTS...]: runs the command as a client of a private
// headless sway (sway.h), its output at scale S (1 unless given), and ends sway afterwards.
// WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK name the compositor; DISPLAY is unset, so that no
// client falls back to an X server unseen. Exits with the command's status, or 1 when sway did
// not start.
#include "tests/support/wayland/sway.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    double scale = 1;
    int command = 1;
    if (argc > 2 && std::string(argv[1]) == "--scale") {
        scale = std::atof(argv[2]);
        command = 3;
    }
    if (command >= argc || scale <= 0) {
        std::fprintf(stderr, "usage: with-sway [--scale S] COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const wayland::Sway sway(scale);
    if (!sway.ready()) {
        std::fprintf(stderr, "with-sway: sway did not start\n");
        return 1;
    }
    for (const std::string& variable : sway.environment()) {
        const std::size_t equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
    setenv("SWAYSOCK", sway.ipcSocket().c_str(), 1);
    unsetenv("DISPLAY");
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, argv[command], nullptr, nullptr, argv + command, environ) != 0 ||
        waitpid(child, &status, 0) != child) {
        std::perror("with-sway");
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
