// The program's start-up and exit order, watched from inside a process that links the window
// shell and the scene driver as the viewer does. The linker routes every exit-time
// registration (__cxa_atexit) and mainWindow's construction through this file, so the test
// sees the real order in which objects are built and destroyed.
#include "app/scene.h"
#include "platform/platform.h"
#include "window/gl_context.h"
#include "window/window.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Registration {
    void (*destructor)(void*);
    void* object;
};

// Constant-initialised, so usable by registrations that come before any constructor runs.
constexpr int kSlots = 256;
Registration registrations[kSlots];
int registered = 0;
bool windowStarted = false;
bool contextBeforeWindow = false;

bool isRegistered(const void* object) {
    for (int i = 0; i < registered && i < kSlots; ++i) {
        if (registrations[i].object == object) return true;
    }
    return false;
}

// "mainWindow", "mainContext", or the class whose destructor was registered ("dvGrid").
std::string nameOf(const Registration& r) {
    if (r.object == &mainWindow) return "mainWindow";
    if (r.object == &mainContext) return "mainContext";
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(r.destructor), &info) == 0 || info.dli_sname == nullptr)
        return "";
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 ? demangled : info.dli_sname;
    std::free(demangled);
    const std::size_t scope = name.find("::");
    return scope == std::string::npos ? "" : name.substr(0, scope);
}

// Runs one registered destructor, writing which object of the program it was to stderr.
void destroy(void* slot) {
    const Registration& r = *static_cast<Registration*>(slot);
    const std::string name = nameOf(r);
    if (name.rfind("dv", 0) == 0 || name.rfind("main", 0) == 0) {
        const std::string line = "destroyed " + name + "\n";
        if (write(STDERR_FILENO, line.data(), line.size()) < 0) std::abort();
    }
    r.destructor(r.object);
}

}  // namespace

extern "C" {
int __real___cxa_atexit(void (*destructor)(void*), void* object, void* dso);
int __wrap___cxa_atexit(void (*destructor)(void*), void* object, void* dso) {
    if (registered >= kSlots) return __real___cxa_atexit(destructor, object, dso);
    registrations[registered] = {destructor, object};
    return __real___cxa_atexit(destroy, &registrations[registered++], dso);
}

// dvWindow::dvWindow(), as main_objects.cpp calls it for mainWindow.
void __real__ZN8dvWindowC1Ev(void* self);
void __wrap__ZN8dvWindowC1Ev(void* self) {
    windowStarted = true;
    contextBeforeWindow = isRegistered(&mainContext);
    __real__ZN8dvWindowC1Ev(self);
}
}

TEST(StartUp, MainContextIsBuiltBeforeMainWindow) {
    EXPECT_TRUE(windowStarted);
    EXPECT_TRUE(contextBeforeWindow) << "mainWindow was constructed before mainContext";
    EXPECT_TRUE(isRegistered(&mainContext));
    EXPECT_TRUE(isRegistered(&mainWindow));
}

// The exit order is seen in a child that starts afresh, runs the entry's first steps and exits.
class ExitOrder : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ExitOrder, WithoutAKeyMainWindowGoesBeforeMainContext) {
    EXPECT_EXIT(
        {
            mainContext.create(mainWindow.getHdc());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "destroyed mainWindow\ndestroyed mainContext\n");
}

TEST_F(ExitOrder, AfterAKeyTheSceneGoesFirstInReverseOrderOfConstruction) {
    EXPECT_EXIT(
        {
            mainContext.create(mainWindow.getHdc());
            onKey(platform::key::space, 0);
            onKey(platform::key::up, 0);  // a later key builds nothing more
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "destroyed dvGoodSun\ndestroyed dvDirSun\ndestroyed dvPosSun\ndestroyed dvGrid\n"
        "destroyed dvSurface\ndestroyed mainWindow\ndestroyed mainContext\n");
}
