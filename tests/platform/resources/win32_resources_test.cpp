/*
 * Checks the resources built into the test program itself, looked up in the running module by
 * passing a null module handle. It covers the icon group and its four images, the language-neutral
 * version record read back from the program's own file, and the manifest with its effect on the
 * active code page. Binary layouts are copied with `memcpy` into packed structs before their
 * fields are read.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/win32_text.h"

namespace paneloom {
namespace {

// The icon group's layout in a program file (the directory, then one entry per image).
#pragma pack(push, 2)
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// With 2-byte packing, an entry takes 14 bytes and the header 6, so four entries make a group of 6
// + 4 * 14 = 62 bytes.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Returns an empty view when the resource is absent. Otherwise the view points into the loaded
// module's resource data, which stays valid for the module's lifetime and needs no freeing.
std::string_view resource_bytes(LPCWSTR name, LPCWSTR type) {
  const HRSRC found = ::FindResourceW(nullptr, name, type);
  if (found == nullptr) return {};
  const HGLOBAL loaded = ::LoadResource(nullptr, found);
  return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(nullptr, found)};
}

TEST(Win32Resources, the_icon_group_holds_16_32_and_128_as_bitmaps_and_256_as_png) {
  const std::string_view group = resource_bytes(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header{};
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1);
  ASSERT_EQ(header.count, 4);
  // Requires the group to be exactly the header plus its entries, with no trailing bytes.
  ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(IconGroupEntry));
  const int expected_sizes[] = {16, 32, 128, 256};
  for (int i = 0; i < header.count; ++i) {
    IconGroupEntry entry{};
    std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;  // 0 stands for 256
    EXPECT_EQ(size, expected_sizes[i]);
    EXPECT_EQ(entry.height, entry.width);
    EXPECT_EQ(entry.bit_count, 32) << size;
    const std::string_view image = resource_bytes(MAKEINTRESOURCEW(entry.id), RT_ICON);
    ASSERT_EQ(image.size(), entry.bytes) << size;
    // Only the 256-pixel image may be stored as PNG; the smaller ones must begin with a bitmap
    // header.
    const bool png = image.starts_with("\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png, size == 256) << size;
    if (!png) {
      EXPECT_EQ(image.substr(0, 4), std::string_view("\x28\0\0\0", 4)) << size;  // a bitmap header
    }
  }
}

// Returns "(none)" when the key is missing or empty, so the comparisons show that text instead of
// failing separately. The reported length counts the terminating null, so one character is
// dropped.
std::string version_string(const std::vector<char>& record, const wchar_t* key) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
  if (!::VerQueryValueW(record.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      length == 0)
    return "(none)";
  return platform::os::to_utf8_lossy(std::wstring_view(value, length - 1));
}

TEST(Win32Resources, the_version_record_declares_the_identity_and_version_language_neutral) {
  wchar_t self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const DWORD size = ::GetFileVersionInfoSizeW(self, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(::GetFileVersionInfoW(self, 0, size, record.data()));

  EXPECT_EQ(version_string(record, L"CompanyName"), "Tavic");
  EXPECT_EQ(version_string(record, L"FileDescription"), "Paneloom");
  EXPECT_EQ(version_string(record, L"FileVersion"), "0.1.0");
  EXPECT_EQ(version_string(record, L"ProductName"), "Paneloom");
  EXPECT_EQ(version_string(record, L"ProductVersion"), "0.1.0");

  WORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  // This translation must match the "000004b0" block that `version_string` reads its strings from.
  EXPECT_EQ(translation[0], 0x0000);
  EXPECT_EQ(translation[1], 0x04b0);

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00000001u);  // 0.1
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(Win32Resources, the_manifest_makes_utf8_the_active_code_page_and_asks_for_common_controls_6) {
  // The code page is checked at run time to confirm the manifest's setting took effect, not just
  // that it was written.
  EXPECT_EQ(::GetACP(), 65001u);
  const std::string_view manifest = resource_bytes(MAKEINTRESOURCEW(1), RT_MANIFEST);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string_view::npos);
  // Per-monitor awareness cannot be observed under Wine; the declaration is read as written.
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string_view::npos);
  EXPECT_NE(manifest.find(">UTF-8</activeCodePage>"), std::string_view::npos);
}

}  // namespace
}  // namespace paneloom
