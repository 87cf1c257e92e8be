// The window shell on a real window system, for every backend: mainWindow as start-up made it,
// its handler registry and dispatch, the cursor record and the message loop. window_driver
// does what a backend's window system must be asked in its own way.
#include "window/window.h"

#include "tests/window/window_driver.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

namespace {

using namespace windowtest;
namespace msg = platform::message;

// Exercises dvWindow mostly through the one mainWindow that all these tests share, so each test
// has to leave its registry with just the destroy handler. ScopedHandlers takes test handlers out
// again, and logging handlers write to calls(), which a test clears right before the step it
// measures. The dispatch tests call windowProc directly and see the result at once; the loop tests
// queue a message and let run() fetch it. A quit message left in the queue would end the next
// run() early, so whoever causes one must also consume it. The last tests build windows of their
// own to check explicit creation and its failure.
constexpr std::uint32_t userMessage = 0x0400;  // WM_USER: no default processing of its own

// True for an empty string as well, which is why callers check the length of 42 separately.
bool allLettersAToG(const std::string& name) {
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'g'; });
}

// Compares the callback too, because tests also register logging handlers for the destroy message.
bool isDestroyHandler(const dvHandler& h) {
    return h.message == msg::destroy && h.callback == onDestroy;
}

TEST(WindowStartUp, MainWindowIsShownWithOnlyTheDestroyHandler) {
    ASSERT_NE(mainWindow.getHwnd(), nullptr);
    EXPECT_NE(mainWindow.getHdc(), nullptr);
    EXPECT_TRUE(driver::drawsOn(mainWindow.getHdc(), mainWindow.getHwnd()));
    EXPECT_EQ(mainWindow.getHinstance(), platform::moduleHandle());
    EXPECT_EQ(mainWindow.getTitle(), "Drovik!");
    EXPECT_EQ(mainWindow.getClassName().size(), 42u);
    EXPECT_TRUE(allLettersAToG(mainWindow.getClassName())) << mainWindow.getClassName();
    ASSERT_EQ(mainWindow.getHandlers().size(), 1u);
    EXPECT_TRUE(isDestroyHandler(mainWindow.getHandlers().front()));
    EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{0, 0, 0}));
    // 800 x 600 is the size asked for at creation. On Win32 the frame and caption are taken off
    // it, on X11 the client area is exactly that size.
    const std::array<int, 2> client = driver::clientSizeFor(mainWindow.getHwnd(), 800, 600);
    EXPECT_EQ(mainWindow.clientWidth(), client[0]);
    EXPECT_EQ(mainWindow.clientHeight(), client[1]);
    EXPECT_TRUE(driver::windowTitled("Drovik!"));
    EXPECT_EQ(mainWindow.show(), 0);  // already visible
}

TEST(WindowHandler, ClearingSetsBothFieldsToZero) {
    // Both fields start out nonzero, so the zeros afterwards can only come from clear().
    dvHandler handler(userMessage, logging<'A'>);
    EXPECT_EQ(handler.message, userMessage);
    EXPECT_EQ(handler.callback, logging<'A'>);
    handler.clear();
    EXPECT_EQ(handler.message, 0u);
    EXPECT_EQ(handler.callback, nullptr);
}

TEST(WindowDispatch, EveryMatchingHandlerRunsNewestFirst) {
    ScopedHandlers handlers;
    handlers.add(userMessage, logging<'A'>);
    // Sits between the two matching records, so the walk has to skip it and still go on to the
    // older one.
    handlers.add(userMessage + 1, logging<'X'>);
    handlers.add(userMessage, logging<'B'>);
    calls().clear();
    windowProc(mainWindow.getHwnd(), userMessage, 5, -7);
    EXPECT_EQ(calls(), (std::vector<Call>{{'B', 5, -7}, {'A', 5, -7}}));
    calls().clear();
    // Values that use the full 32 bits show that neither parameter is narrowed on its way to the
    // handler.
    windowProc(mainWindow.getHwnd(), userMessage + 1, 0xFFFFFFFFu, 0x7FFF0001);
    EXPECT_EQ(calls(), (std::vector<Call>{{'X', 0xFFFFFFFFu, 0x7FFF0001}}));
}

TEST(WindowDispatch, HandlerResultsDoNotChangeWhatWindowProcReturns) {
    // Measured before any handler is added, as the reference for the three calls below. The
    // handlers pile up, so the last call runs those returning 42, -1 and 0.
    const std::intptr_t byDefault =
        platform::defaultProcedure(mainWindow.getHwnd(), userMessage, 1, 2);
    ScopedHandlers handlers;
    handlers.add(userMessage, logging<'A', 0>);
    EXPECT_EQ(windowProc(mainWindow.getHwnd(), userMessage, 1, 2), byDefault);
    handlers.add(userMessage, logging<'B', -1>);
    EXPECT_EQ(windowProc(mainWindow.getHwnd(), userMessage, 1, 2), byDefault);
    handlers.add(userMessage, logging<'C', 42>);
    EXPECT_EQ(windowProc(mainWindow.getHwnd(), userMessage, 1, 2), byDefault);
}

// Closing is the default processing that shows: it destroys the window, whose destroy message
// then walks the registry too. Handlers for the close message never stop it.
TEST(WindowDispatch, TheDefaultProcessingFollowsWithOrWithoutHandlers) {
    struct Case {
        const char* what;
        bool closeHandlers;
        std::vector<Call> expected;
    };
    // B comes before A because it is added later and the newest runs first. The size and key
    // handlers are registered too, so a stray call of theirs would show up as S or K.
    const Case cases[] = {
        {"no handler for close", false, {{'D', 0, 0}}},
        {"handlers for close returning 0 and 1", true, {{'B', 0, 0}, {'A', 0, 0}, {'D', 0, 0}}},
    };
    for (const Case& c : cases) {
        // A window of mainWindow's class: its messages reach windowProc, and so mainWindow's list.
        const platform::WindowHandle other = platform::createWindow(
            mainWindow.getClassName().c_str(), "disposable", 200, 100, mainWindow.getHinstance());
        ASSERT_NE(other, nullptr) << c.what;
        // Made after the window, so messages sent during its creation miss the logging handlers,
        // and inside the loop, so each case starts from a clean registry.
        ScopedHandlers handlers;
        handlers.add(msg::size, logging<'S'>);
        handlers.add(msg::keyDown, logging<'K'>);
        handlers.add(msg::destroy, logging<'D'>);
        if (c.closeHandlers) {
            handlers.add(msg::close, logging<'A', 0>);
            handlers.add(msg::close, logging<'B', 1>);
        }
        calls().clear();
        EXPECT_EQ(windowProc(other, msg::close, 0, 0), 0) << c.what;
        EXPECT_EQ(calls(), c.expected) << c.what;
        // A destroyed window has no device context any more.
        EXPECT_EQ(platform::deviceContext(other), nullptr) << c.what << ": not destroyed";

        // onDestroy saw the destroy message as well and posted the quit message.
        platform::Message message;
        // Messages ahead of the quit message are dropped without dispatch. Taking the quit message
        // out here keeps it from ending a later test's run().
        while (platform::peekMessage(message) && message.message != msg::quit) {
        }
        EXPECT_EQ(message.message, msg::quit) << c.what;
    }
}

TEST(WindowDispatch, RemoveHandlerRemovesExactlyItsRecord) {
    ScopedHandlers handlers;
    const dvWindow::Position a = handlers.add(userMessage, logging<'A'>);
    // The middle record of the three: the list now reads C, B, A, destroy handler, and removing B
    // must leave both neighbours linked.
    const dvWindow::Position b = handlers.add(userMessage, logging<'B'>);
    const dvWindow::Position c = handlers.add(userMessage, logging<'C'>);
    EXPECT_EQ(mainWindow.getHandlers().size(), 4u);

    // Goes through ScopedHandlers, which forgets the position as well, so its destructor does not
    // remove the same record twice.
    EXPECT_EQ(handlers.remove(b), 1);
    calls().clear();
    windowProc(mainWindow.getHwnd(), userMessage, 0, 0);
    EXPECT_EQ(calls(), (std::vector<Call>{{'C', 0, 0}, {'A', 0, 0}}));
    EXPECT_EQ(mainWindow.getHandlers().size(), 3u);
    // New records go in at the front, so the start-up handler stays last.
    EXPECT_TRUE(isDestroyHandler(mainWindow.getHandlers().back()));

    // The other positions are still valid.
    handlers.remove(a);
    calls().clear();
    windowProc(mainWindow.getHwnd(), userMessage, 0, 0);
    EXPECT_EQ(calls(), (std::vector<Call>{{'C', 0, 0}}));
    handlers.remove(c);
    calls().clear();
    windowProc(mainWindow.getHwnd(), userMessage, 0, 0);
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(mainWindow.getHandlers().size(), 1u);
    EXPECT_TRUE(isDestroyHandler(mainWindow.getHandlers().front()));
}

// Global because a handler is a plain function and cannot carry state. ScopedHandlers does not
// know this position, so the test removes it itself.
dvWindow::Position addedDuringWalk;
// Keeps the second walk from adding another record.
bool added = false;

// Logs as A, then puts N at the front of the list while the walk stands on A's own record. The
// walk has already passed that place, so N first runs in the next one.
int addsOneMore(std::uint32_t wparam, std::int32_t lparam) {
    logging<'A'>(wparam, lparam);
    if (!added) {
        addedDuringWalk = mainWindow.addHandler(dvHandler(userMessage, logging<'N'>));
        added = true;
    }
    return 1;
}

TEST(WindowDispatch, ARecordAddedDuringAWalkWaitsForTheNextWalk) {
    ScopedHandlers handlers;
    handlers.add(userMessage, logging<'Z'>);
    handlers.add(userMessage, addsOneMore);
    calls().clear();
    windowProc(mainWindow.getHwnd(), userMessage, 0, 0);
    EXPECT_EQ(calls(), (std::vector<Call>{{'A', 0, 0}, {'Z', 0, 0}}));
    ASSERT_TRUE(added);
    calls().clear();
    windowProc(mainWindow.getHwnd(), userMessage, 0, 0);
    EXPECT_EQ(calls(), (std::vector<Call>{{'N', 0, 0}, {'A', 0, 0}, {'Z', 0, 0}}));
    mainWindow.removeHandler(addedDuringWalk);
}

// The low 16 bits become x without a sign, the high 16 bits become y with one, and the third value
// stays 0.
TEST(WindowCursor, SetCursorSplitsTheLparam) {
    struct Case {
        std::uint32_t lparam;
        std::int32_t x;
        std::int32_t y;
    };
    // For example, 0x7FFF8000 has the low half 0x8000, so x is 32768, and the high half 0x7FFF, so
    // y is 32767. In 0x80000001 the high half 0x8000 reads as -32768.
    const Case cases[] = {
        {100u | 200u << 16, 100, 200}, {0x0000FFFFu, 65535, 0},     {0xFFFF0000u, 0, -1},
        {0xFFFFFFFFu, 65535, -1},      {0x7FFF8000u, 32768, 32767}, {0x80000001u, 1, -32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mainWindow.setCursor(static_cast<std::int32_t>(c.lparam)), 1);
        EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{c.x, c.y, 0}))
            << std::hex << c.lparam;
    }
    // Puts the record back to its start-up zeros.
    mainWindow.setCursor(0);
}

TEST(WindowCursor, PointerMotionReachesTheCursorThroughTheLoop) {
    EXPECT_EQ(addMouseMoveHandler(), 1);
    // addMouseMoveHandler returns no position, so the new record is found at the front of the
    // list.
    const dvHandler front = mainWindow.getHandlers().front();
    EXPECT_EQ(front.message, msg::mouseMove);
    EXPECT_EQ(front.callback, onMouseMove);

    ASSERT_TRUE(driver::movePointer(100, 200));
    // The handler added by waitFor is newer and posts the quit message first, but onMouseMove
    // still runs in the same walk, so the cursor is set by the time run() returns.
    waitFor<msg::mouseMove>(0, packed(100, 200));
    EXPECT_EQ(mainWindow.getCursor(), (std::array<std::int32_t, 3>{100, 200, 0}));
    // The handler of waitFor is gone by now, so the front is the mouse move record again.
    mainWindow.removeHandler(mainWindow.getHandlers().begin());
}

TEST(WindowLoop, RunDispatchesAKeyPress) {
    ScopedHandlers handlers;
    handlers.add(msg::keyDown, logging<'K'>);
    calls().clear();
    // This only queues the key press; the handlers see it once waitFor runs the loop.
    ASSERT_TRUE(driver::pressUp());
    waitFor<msg::keyDown>(platform::key::up, driver::upLparam());
    EXPECT_EQ(calls(), (std::vector<Call>{{'K', platform::key::up, driver::upLparam()}}));
}

TEST(WindowLoop, RunReturnsOneForAQuitMessageAlreadyQueued) {
    // The exit code posted is 0, so the 1 that run() returns is not that code.
    platform::postQuitMessage(0);
    EXPECT_EQ(mainWindow.run(), 1);
}

int idlePasses = 0;

void quitOnThirdPass() {
    // Compares with == so that the message is posted once. Were the loop to make another pass, the
    // count would reach 4 and the test would fail.
    if (++idlePasses == 3) platform::postQuitMessage(0);
}

TEST(WindowLoop, WithAnIdleFunctionItIsCalledOncePerPass) {
    // What start-up left in the queue would take passes of its own.
    platform::Message message;
    while (platform::peekMessage(message)) platform::dispatchMessage(message);
    idlePasses = 0;
    EXPECT_EQ(mainWindow.run(quitOnThirdPass), 1);
    // The quit message is taken in the pass that posted it.
    EXPECT_EQ(idlePasses, 3);
}

TEST(WindowSize, TheClientSizeFollowsTheWindow) {
    // resizeClient returns after the size message has been dispatched, so the new size can be read
    // right away.
    driver::resizeClient(640, 480);
    EXPECT_EQ(mainWindow.clientWidth(), 640);
    EXPECT_EQ(mainWindow.clientHeight(), 480);
    driver::resizeClient(800, 600);
    EXPECT_EQ(mainWindow.clientWidth(), 800);
    EXPECT_EQ(mainWindow.clientHeight(), 600);
}

// The class name is drawn from a generator seeded with the time in whole seconds: a window
// made in a second of its own gets a name of its own.
std::time_t waitForTheNextSecond() {
    // Returning only when the clock has moved past this value puts the caller near the start of a
    // fresh second.
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return std::time(nullptr);
}

TEST(WindowExplicit, TheGivenSizeAndTitleUnderANewClassName) {
    // mainWindow may have been created in the current second, and the same seed would give the
    // same class name.
    waitForTheNextSecond();
    const dvWindow second(640, 480, "Second window", platform::classStyleDoubleClicks, "icon",
                          "small icon");
    ASSERT_NE(second.getHwnd(), nullptr);
    EXPECT_NE(second.getHdc(), nullptr);
    EXPECT_EQ(second.getTitle(), "Second window");
    EXPECT_EQ(second.getClassName().size(), 42u);
    EXPECT_TRUE(allLettersAToG(second.getClassName()));
    EXPECT_NE(second.getClassName(), mainWindow.getClassName());
    ASSERT_EQ(second.getHandlers().size(), 1u);
    EXPECT_TRUE(isDestroyHandler(second.getHandlers().front()));
    const std::array<int, 2> client = driver::clientSizeFor(second.getHwnd(), 640, 480);
    EXPECT_EQ(second.clientWidth(), client[0]);
    EXPECT_EQ(second.clientHeight(), client[1]);
    EXPECT_TRUE(driver::windowTitled("Second window"));
}

// A class that cannot be registered: both error lines, and a window object with no window.
// The only way to have one refused is a second creation in the same second, under the name
// the first one registered.
TEST(WindowExplicit, ARefusedClassWritesBothLinesAndMakesNoWindow) {
    // Starting early in a second leaves almost all of it for both creations; the value is compared
    // again afterwards.
    const std::time_t second = waitForTheNextSecond();
    // Spans both creations, so the expected text also shows that the first one wrote nothing.
    testing::internal::CaptureStderr();
    // The titles differ although the class names are meant to collide, so the title lookup at the
    // end can tell the refused window from this one.
    const dvWindow first(320, 200, "Same second 1", 0, "icon", "icon");
    const dvWindow again(320, 200, "Same second 2", 0, "icon", "icon");
    const std::string errors = testing::internal::GetCapturedStderr();
    // Stops the test here, because creations in different seconds get different names and nothing
    // would have been refused.
    ASSERT_EQ(std::time(nullptr), second) << "the creations took more than a second";
    EXPECT_EQ(errors,
              "Can't register so noob class! :(\nError in initing Drovik :: Pellum window!\n");
    EXPECT_NE(first.getHwnd(), nullptr);
    EXPECT_EQ(again.getHwnd(), nullptr);
    EXPECT_EQ(again.getHdc(), nullptr);
    // A failed creation does not even register the destroy handler.
    EXPECT_TRUE(again.getHandlers().empty());
    EXPECT_EQ(again.clientWidth(), 0);
    EXPECT_EQ(again.clientHeight(), 0);
    EXPECT_FALSE(driver::windowTitled("Same second 2"));
}

}  // namespace
