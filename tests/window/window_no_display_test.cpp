// Without an X server the window program writes the init error line and its loop ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct Result {
    std::string err;
    int status;
};

// Runs the window program with the environment change, its standard output discarded.
Result runWindowLoop(const std::string& environment) {
    const std::string command = "env " + environment + " '" ISOVIEW_WINDOW_LOOP "' 2>&1 >/dev/null";
    Result result{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.err.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(WindowNoDisplay, TheInitErrorLineAndTheLoopEnds) {
    struct Case {
        const char* what;
        const char* environment;
    };
    const Case cases[] = {{"DISPLAY unset", "-u DISPLAY"},
                          {"no server at the display", "DISPLAY=:987654"}};
    for (const Case& c : cases) {
        const Result result = runWindowLoop(c.environment);
        EXPECT_EQ(result.err, "Error in initing Drovik :: Pellum window!\n") << c.what;
        // No message can ever arrive, so run gives up with 0 instead of waiting forever.
        EXPECT_EQ(result.status, 1) << c.what;
    }
}

}  // namespace
