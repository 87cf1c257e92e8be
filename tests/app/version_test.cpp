// The Windows viewer's version resource, read back as Windows reads it (under Wine in the test
// run): the fixed version numbers and the version strings are the project's. The exe is the
// build's, or the one ISOVIEW_VIEWER_EXE names (the package test's, from the zip).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<char> versionInfo(const char* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return {};
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(path, 0, size, info.data())) return {};
    return info;
}

// A string of the U.S. English, Unicode block; "" if there is none.
std::string text(std::vector<char>& info, const std::string& name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = "\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length)) {
        return "";
    }
    return std::string(value);
}

const char* viewerExe() {
    const char* named = std::getenv("ISOVIEW_VIEWER_EXE");
    return named != nullptr ? named : ISOVIEW_VIEWER_EXE;
}

TEST(ViewerVersion, TheResourceCarriesTheProjectVersion) {
    std::vector<char> info = versionInfo(viewerExe());
    ASSERT_FALSE(info.empty()) << "no version resource in " << viewerExe() << " (error "
                               << GetLastError() << ")";

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &size));
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = MAKELONG(ISOVIEW_VERSION_MINOR, ISOVIEW_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, ISOVIEW_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(text(info, "FileVersion"), ISOVIEW_VERSION);
    EXPECT_EQ(text(info, "ProductVersion"), ISOVIEW_VERSION);
    EXPECT_EQ(text(info, "ProductName"), "isoview");
    EXPECT_EQ(text(info, "OriginalFilename"), "isoview.exe");
    EXPECT_EQ(text(info, "FileDescription"), ISOVIEW_DESCRIPTION);
}

}  // namespace
