// The Windows viewer's resources, read back as Windows reads them (under Wine in the test run):
// the version resource with the project's version, publisher and copyright; the manifest, as the
// system's activation context takes it; the file's icon at every size Windows shows. The exe is
// the build's, or the one ISOVIEW_VIEWER_EXE names (the package tests', from the zip and from
// the installed program).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const char* viewerExe() {
    const char* named = std::getenv("ISOVIEW_VIEWER_EXE");
    return named != nullptr ? named : ISOVIEW_VIEWER_EXE;
}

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

TEST(ViewerVersion, TheResourceCarriesTheProjectVersionPublisherAndCopyright) {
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
    EXPECT_EQ(text(info, "CompanyName"), ISOVIEW_COMPANY);
    EXPECT_EQ(text(info, "LegalCopyright"), ISOVIEW_COPYRIGHT);
}

// The compatibility section as Windows 10 returns it; mingw-w64's declaration predates the
// element's last field, which also aligns the elements to 8 bytes.
struct Compatibility {
    DWORD count;
    struct {
        GUID id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
        ULONGLONG maxVersionTested;
    } elements[4];
};

// The exe's activation context, made from its manifest resource as the loader makes it.
class ViewerManifest : public ::testing::Test {
protected:
    void SetUp() override {
        ACTCTXA request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = viewerExe();
        request.lpResourceName = MAKEINTRESOURCEA(1);
        context = CreateActCtxA(&request);
        ASSERT_NE(context, INVALID_HANDLE_VALUE)
            << "no manifest in " << viewerExe() << " (error " << GetLastError() << ")";
    }
    void TearDown() override {
        if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
    }

    // A windowsSettings value of the manifest; "" if it has none.
    std::wstring setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) return L"";
        return value;
    }

    HANDLE context = INVALID_HANDLE_VALUE;
};

TEST_F(ViewerManifest, ItIsPerMonitorAwareRunsAsItsInvokerAndNamesWindowsTenAndEleven) {
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
              L"true/pm");

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level{};
    ASSERT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &level,
                             sizeof level, nullptr));
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);

    // Windows 10 and 11 share one identifier.
    const GUID windows10 = {
        0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}};
    Compatibility compatibility{};
    ASSERT_TRUE(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext,
                             &compatibility, sizeof compatibility, nullptr));
    ASSERT_EQ(compatibility.count, 1u);
    EXPECT_EQ(compatibility.elements[0].type, ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS);
    EXPECT_TRUE(IsEqualGUID(compatibility.elements[0].id, windows10));
}

// An icon group's directory as resources store it: icon images are resources of their own.
#pragma pack(push, 2)
struct GroupEntry {
    BYTE width;  // 0 stands for 256
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
struct GroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

BOOL CALLBACK firstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
    *reinterpret_cast<LPSTR*>(found) = name;
    return FALSE;
}

// The exe loaded as data, not to run: its resources only.
class ViewerIcon : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExA(viewerExe(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }

    const void* resource(LPCSTR name, LPCSTR type, DWORD& size) const {
        const HRSRC found = FindResourceA(module, name, type);
        if (found == nullptr) return nullptr;
        size = SizeofResource(module, found);
        const HGLOBAL loaded = LoadResource(module, found);
        return loaded != nullptr ? LockResource(loaded) : nullptr;
    }

    HMODULE module = nullptr;
};

// The picture as Windows draws the icon on a white ground, one 0xRRGGBB a pixel.
std::vector<DWORD> drawn(HICON icon, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<DWORD> pixels;
    if (dc != nullptr && bitmap != nullptr) {
        const HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all{0, 0, size, size};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
            GdiFlush();
            const auto* first = static_cast<const DWORD*>(bits);
            for (int i = 0; i < size * size; ++i) pixels.push_back(first[i] & 0xFFFFFF);
        }
        SelectObject(dc, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (dc != nullptr) DeleteDC(dc);
    return pixels;
}

int red(DWORD c) { return static_cast<int>(c >> 16 & 0xFF); }
int green(DWORD c) { return static_cast<int>(c >> 8 & 0xFF); }
int blue(DWORD c) { return static_cast<int>(c & 0xFF); }

TEST_F(ViewerIcon, TheFilesIconIsOursAtEverySizeWindowsShows) {
    // Explorer shows the first icon group of the file.
    LPSTR first = nullptr;
    EnumResourceNamesA(module, RT_GROUP_ICON, firstName, reinterpret_cast<LONG_PTR>(&first));
    ASSERT_EQ(first, MAKEINTRESOURCEA(1)) << "the first icon group is not the viewer's";
    DWORD size = 0;
    const auto* group =
        static_cast<const BYTE*>(resource(MAKEINTRESOURCEA(1), RT_GROUP_ICON, size));
    ASSERT_NE(group, nullptr);
    const auto& header = *reinterpret_cast<const GroupHeader*>(group);
    ASSERT_EQ(header.type, 1);
    ASSERT_EQ(size, sizeof header + header.count * sizeof(GroupEntry));
    const auto* entries = reinterpret_cast<const GroupEntry*>(group + sizeof header);

    std::set<int> sizes;
    for (int i = 0; i < header.count; ++i) {
        const GroupEntry& entry = entries[i];
        const int pixels = entry.width == 0 ? 256 : entry.width;
        SCOPED_TRACE(pixels);
        EXPECT_EQ(entry.height == 0 ? 256 : entry.height, pixels);
        EXPECT_EQ(entry.bits, 32) << "not in full colour with alpha";
        sizes.insert(pixels);
        DWORD bytes = 0;
        const void* image = resource(MAKEINTRESOURCEA(entry.id), RT_ICON, bytes);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(bytes, entry.bytes);
        const HICON icon = CreateIconFromResourceEx(static_cast<PBYTE>(const_cast<void*>(image)),
                                                    bytes, TRUE, 0x00030000, pixels, pixels,
                                                    LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << "Windows does not read the image";
        // The lit surface on the viewer's blue, in a square whose rounded corners let the
        // ground show.
        const std::vector<DWORD> picture = drawn(icon, pixels);
        DestroyIcon(icon);
        ASSERT_EQ(picture.size(), static_cast<std::size_t>(pixels * pixels));
        const DWORD corner = picture[0];
        const DWORD edge = picture[static_cast<std::size_t>(pixels / 2 * pixels + pixels / 16)];
        const DWORD middle = picture[static_cast<std::size_t>(pixels / 2 * pixels + pixels / 2)];
        EXPECT_TRUE(red(corner) > 230 && green(corner) > 230 && blue(corner) > 230)
            << std::hex << corner;
        EXPECT_TRUE(red(edge) < 100 && green(edge) < 130 && blue(edge) > 200) << std::hex << edge;
        EXPECT_GT(red(middle) + green(middle), red(edge) + green(edge) + 100) << std::hex << middle;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

}  // namespace
