// What only the Windows shared-memory adapter has; the port contracts run in Win32ContractTest.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "Win32TestSupport.h"
#include "platform/win32/AnsiText.h"
#include "platform/win32/Win32SharedMemory.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

TEST(Win32SharedMemoryTest, ReadsTheFirstBytesOfAnExistingMapping) {
    const std::string name = UniqueName("DrovanaTelemetry");
    CreatedMapping created(name, 98);
    ASSERT_NE(created.view, nullptr);
    created.view[0] = std::byte{1};
    created.view[97] = std::byte{0x5A};

    Win32SharedMemory memory;
    auto block = memory.open(name, SharedMemory::Access::Read);
    ASSERT_NE(block, nullptr);
    auto view = block->map(98);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), 98U);
    EXPECT_EQ(view->data()[0], std::byte{1});
    EXPECT_EQ(view->data()[97], std::byte{0x5A});
}

bool RunningUnderWine() {
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(Win32SharedMemoryTest, MappingShorterThanAskedNeverGivesAViewPastItsEnd) {
    const std::string name = UniqueName("DrovanaShort");
    CreatedMapping created(name, 50);
    ASSERT_NE(created.view, nullptr);

    Win32SharedMemory memory;
    auto block = memory.open(name, SharedMemory::Access::Read);
    ASSERT_NE(block, nullptr) << "a short block is present all the same";
    EXPECT_EQ(block->map(8192), nullptr);
    EXPECT_NE(block->map(50), nullptr);
    auto view = block->map(98);
    if (RunningUnderWine()) {
        // Wine keeps sections in whole pages, so the last page's bytes are there and read as
        // zero, as on Linux; Windows refuses a view longer than the section.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->data()[97], std::byte{0});
    } else {
        EXPECT_EQ(view, nullptr);
    }
}

TEST(Win32SharedMemoryTest, NameInTheAnsiCodePageReachesTheWideName) {
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not 1252";
    }
    const std::string name = UniqueName("Drovana\xE9");  // e acute in Windows-1252
    const std::wstring wide = AnsiToWide(name);
    ASSERT_NE(wide.find(L'\u00E9'), std::wstring::npos);
    UniqueHandle created(
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 98, wide.c_str()));
    ASSERT_TRUE(created);

    Win32SharedMemory memory;
    EXPECT_NE(memory.open(name, SharedMemory::Access::Read), nullptr);
    EXPECT_EQ(WideToAnsi(wide), name);
}

}  // namespace
}  // namespace drovana::testing
