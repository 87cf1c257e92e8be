// What the window tests share: a log of handler calls, handlers that are removed again when a
// test ends, and waiting in mainWindow's own loop for a message to arrive.
#pragma once

#include "platform/platform.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace windowtest {

struct Call {
    char handler;
    std::uint32_t wparam;
    std::int32_t lparam;
};

inline bool operator==(const Call& a, const Call& b) {
    return a.handler == b.handler && a.wparam == b.wparam && a.lparam == b.lparam;
}

inline std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.handler << "(" << c.wparam << ", " << c.lparam << ")";
}

// Every call of a logging handler, in order.
inline std::vector<Call>& calls() {
    static std::vector<Call> log;
    return log;
}

template <char Name, int Result = 1>
int logging(std::uint32_t wparam, std::int32_t lparam) {
    calls().push_back({Name, wparam, lparam});
    return Result;
}

// Handlers added to mainWindow for one test and removed when it ends.
class ScopedHandlers {
public:
    ScopedHandlers() = default;
    ScopedHandlers(const ScopedHandlers&) = delete;
    ScopedHandlers& operator=(const ScopedHandlers&) = delete;
    ~ScopedHandlers() {
        for (dvWindow::Position position : added) mainWindow.removeHandler(position);
    }

    dvWindow::Position add(std::uint32_t message, dvHandlerCallback callback) {
        added.push_back(mainWindow.addHandler(dvHandler(message, callback)));
        return added.back();
    }

    // mainWindow.removeHandler's result.
    int remove(dvWindow::Position position) {
        added.erase(std::find(added.begin(), added.end(), position));
        return mainWindow.removeHandler(position);
    }

private:
    std::vector<dvWindow::Position> added;
};

// The message that waitFor waits for.
struct Awaited {
    std::uint32_t message = 0;
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
};

inline Awaited& awaited() {
    static Awaited a;
    return a;
}

template <std::uint32_t Message>
int quitOnAwaited(std::uint32_t wparam, std::int32_t lparam) {
    const Awaited& a = awaited();
    if (a.message == Message && a.wparam == wparam && a.lparam == lparam) {
        platform::postQuitMessage(0);
    }
    return 1;
}

// Runs mainWindow's loop until the message arrives; handlers added before this see it too.
template <std::uint32_t Message>
void waitFor(std::uint32_t wparam, std::int32_t lparam) {
    ScopedHandlers handlers;
    handlers.add(Message, quitOnAwaited<Message>);
    awaited() = {Message, wparam, lparam};
    ASSERT_EQ(mainWindow.run(), 1);
}

inline std::int32_t packed(int low, int high) { return low | high << 16; }

}  // namespace windowtest
