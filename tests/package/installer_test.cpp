// The Windows installer as a user gets it, under Wine in a prefix of the test's own: the
// silent install puts the program, its README and licence and an uninstaller under Program
// Files, a Start menu shortcut for every user and an entry among the installed programs with the
// version, publisher and icon, and writes no menus into the home folder; the installed program
// shows the lit picture after a key; the silent uninstall takes all of it away again. The files
// and the registry are checked, not the exit statuses alone: an installer that cannot run on the
// system ends with 0 too.
#include "tests/support/viewer/viewer_harness.h"
#include "tests/support/x11/x11_tools.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace viewer;
namespace fs = std::filesystem;

const fs::path kWork = fs::path(ISOVIEW_BUILD_DIR) / "tests/package/installer";
const fs::path kPrefix = kWork / "prefix";
const fs::path kHome = kWork / "home";  // the home folder of every Wine program here
// Wine's menu builder is off: it would make the desktop's menus of the shortcuts, and keep
// their record in the registry, as Windows does not.
const std::string kNoMenus = "WINEDLLOVERRIDES=winemenubuilder.exe=d";
const fs::path kDrive = kPrefix / "drive_c";
const fs::path kInstalled = kDrive / "Program Files/isoview";
const fs::path kMenu = kDrive / "ProgramData/Microsoft/Windows/Start Menu/Programs/isoview";
const char kUninstallKey[] =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\isoview";

std::string quoted(const std::string& word) { return "'" + word + "'"; }

// Runs a Windows program in the test's prefix through wine-run.sh, without a display; what it
// printed, and its status in status.
std::string wine(const std::string& program, const std::string& arguments, int& status) {
    return x11::run("env " + kNoMenus + " WINE_RUN_PREFIX=" + quoted(kPrefix.string()) +
                        " WINE_RUN_NO_DISPLAY=1 HOME=" + quoted(kHome.string()) + " bash " +
                        ISOVIEW_WINE_RUN " " + quoted(program) + " " + arguments + " 2>&1",
                    status);
}

// Waits until every program of the prefix has ended and its registry is on disk.
void waitPrefixIdle() {
    int status = 0;
    x11::run("WINEPREFIX=" + quoted(kPrefix.string()) + " wineserver -w", status);
}

// Every file and folder of the prefix, relative to it; the drive letters' links not followed.
std::set<std::string> prefixFiles() {
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kPrefix)) {
        files.insert(fs::relative(entry.path(), kPrefix).string());
    }
    return files;
}

// The lines of the prefix's registry files that name the program, in any case.
std::vector<std::string> registryLinesNamingIsoview() {
    std::vector<std::string> lines;
    for (const char* hive : {"system.reg", "user.reg"}) {
        std::ifstream in(kPrefix / hive);
        for (std::string line; std::getline(in, line);) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (lower.find("isoview") != std::string::npos) lines.push_back(hive + (": " + line));
        }
    }
    return lines;
}

std::string contents(const fs::path& file) { return slurp(file.string()); }

TEST(Installer, InstallsSilentlyRunsAndUninstallsLeavingNothing) {
    fs::remove_all(kWork);
    fs::create_directories(kHome);
    int status = 0;
    const std::string made = x11::run(ISOVIEW_CPACK " -G NSIS --config " ISOVIEW_BUILD_DIR
                                                    "/CPackConfig.cmake -B " +
                                          quoted((kWork / "packages").string()) + " 2>&1",
                                      status);
    ASSERT_EQ(status, 0) << made;
    const fs::path installer = kWork / "packages" / ("isoview-" ISOVIEW_VERSION "-win64.exe");
    ASSERT_TRUE(fs::exists(installer)) << made;

    // A prefix as wineboot makes it, a copy of the build's, and what it holds before the
    // install. Nothing runs in the build's: the tests that run the viewer run alone.
    ASSERT_GT(clientWidth(), 0) << "no Wine prefix";
    const std::string copied = x11::run("WINEPREFIX=" ISOVIEW_WINE_PREFIX
                                        " sh -c 'wineserver -k; wineserver -w' 2>&1; "
                                        "cp -a " ISOVIEW_WINE_PREFIX " " +
                                            quoted(kPrefix.string()) + " 2>&1",
                                        status);
    ASSERT_EQ(status, 0) << copied;
    const std::set<std::string> original = prefixFiles();
    ASSERT_EQ(registryLinesNamingIsoview(), std::vector<std::string>{});

    const std::string installed = wine(installer.string(), "/S", status);
    ASSERT_EQ(status, 0) << installed;
    waitPrefixIdle();
    for (const char* file : {"bin/isoview.exe", "README.txt", "LICENSE.txt", "Uninstall.exe"}) {
        EXPECT_TRUE(fs::is_regular_file(kInstalled / file)) << "no " << file << " installed";
    }
    // The Start menu's shortcut, for every user, starts the installed program.
    EXPECT_NE(contents(kMenu / "isoview.lnk").find("C:\\Program Files\\isoview\\bin\\isoview.exe"),
              std::string::npos)
        << "no shortcut to the installed program in " << kMenu;
    EXPECT_TRUE(fs::is_regular_file(kMenu / "Uninstall.lnk"));
    // The entry among the installed programs.
    const std::string entry = wine("reg", "query " + quoted(kUninstallKey), status);
    ASSERT_EQ(status, 0) << "no entry among the installed programs: " << entry;
    for (const std::string& value :
         {std::string("DisplayName    REG_SZ    isoview"),
          std::string("DisplayVersion    REG_SZ    " ISOVIEW_VERSION),
          std::string("Publisher    REG_SZ    " ISOVIEW_COMPANY),
          std::string("DisplayIcon    REG_SZ    C:\\Program Files\\isoview\\bin\\isoview.exe"),
          std::string(
              "UninstallString    REG_SZ    \"C:\\Program Files\\isoview\\Uninstall.exe\"")}) {
        EXPECT_NE(entry.find(value), std::string::npos) << "no '" << value << "' in\n" << entry;
    }
    // Nothing of the install reaches the home folder: no menus, no file types.
    for (const char* written : {".local/share/applications", ".config/menus",
                                ".local/share/desktop-directories", ".local/share/icons"}) {
        EXPECT_FALSE(fs::exists(kHome / written)) << "menus written into " << kHome / written;
    }

    // The installed program, as a user starts it: on the test's display, the lit ring at the key.
    {
        ViewerSession session(
            {kNoMenus, "WINE_RUN_PREFIX=" + kPrefix.string(), "HOME=" + kHome.string()},
            {"bash", ISOVIEW_WINE_RUN, (kInstalled / "bin/isoview.exe").string()});
        session.start();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const Image picture = session.first();
        ASSERT_EQ(picture.width, clientWidth());
        ASSERT_EQ(picture.height, clientHeight());
        expectRingAround(picture, expectedRadius(kEnd, picture.height),
                         expectedRadius(kEnd, picture.height), "the installed program");
        EXPECT_EQ(session.close(), 0);
    }
    waitPrefixIdle();

    // The uninstaller starts a copy of itself from the temporary folder, which removes the rest.
    const std::string uninstalled = wine((kInstalled / "Uninstall.exe").string(), "/S", status);
    ASSERT_EQ(status, 0) << uninstalled;
    const auto end = Clock::now() + kPatience;
    while (fs::exists(kInstalled) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    waitPrefixIdle();
    EXPECT_FALSE(fs::exists(kInstalled)) << "the program's folder is still there";
    EXPECT_FALSE(fs::exists(kMenu)) << "the Start menu's folder is still there";
    // No key or value of the registry names the program any more: its entry among the installed
    // programs, its publisher's key.
    EXPECT_EQ(registryLinesNamingIsoview(), std::vector<std::string>{});
    // Nothing else is left, but the uninstaller's copy of itself, which Windows removes at its
    // next start, in the user's temporary folder.
    const std::set<std::string> now = prefixFiles();
    std::vector<std::string> added;
    std::set_difference(now.begin(), now.end(), original.begin(), original.end(),
                        std::back_inserter(added));
    added.erase(std::remove_if(added.begin(), added.end(),
                               [](const std::string& file) {
                                   return file.find("/Temp/~nsu") != std::string::npos;
                               }),
                added.end());
    EXPECT_EQ(added, std::vector<std::string>{});
    std::vector<std::string> removed;
    std::set_difference(original.begin(), original.end(), now.begin(), now.end(),
                        std::back_inserter(removed));
    EXPECT_EQ(removed, std::vector<std::string>{});
    fs::remove_all(kWork);
}

}  // namespace
