// Named file mappings, events and the instance mutex against the real kernel objects.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>

#include "Win32TestSupport.h"
#include "platform/win32/AnsiText.h"
#include "platform/win32/MutexSingleInstance.h"
#include "platform/win32/Win32NamedEvents.h"
#include "platform/win32/Win32SharedMemory.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

// A file mapping on the paging file, as the game's plugin makes it.
struct CreatedMapping {
    CreatedMapping(const std::string& name, DWORD size)
        : handle(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                      AnsiToWide(name).c_str())),
          view(static_cast<std::byte*>(
              ::MapViewOfFile(handle.get(), FILE_MAP_ALL_ACCESS, 0, 0, size))) {}
    ~CreatedMapping() {
        if (view != nullptr) {
            ::UnmapViewOfFile(view);
        }
    }
    UniqueHandle handle;
    std::byte* view;
};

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

TEST(Win32SharedMemoryTest, AbsentMappingIsNoBlock) {
    Win32SharedMemory memory;
    EXPECT_EQ(memory.open(UniqueName("DrovanaAbsent"), SharedMemory::Access::Read), nullptr);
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

TEST(Win32SharedMemoryTest, ReadWriteViewWritesThroughToTheCreator) {
    const std::string name = UniqueName("DrovanaLog");
    CreatedMapping created(name, 4096);
    ASSERT_NE(created.view, nullptr);

    Win32SharedMemory memory;
    auto block = memory.open(name, SharedMemory::Access::ReadWrite);
    ASSERT_NE(block, nullptr);
    auto view = block->map(4096);
    ASSERT_NE(view, nullptr);
    std::memcpy(view->data(), "\x05\x00hello", 7);
    EXPECT_EQ(std::memcmp(created.view, "\x05\x00hello", 7), 0);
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

TEST(Win32NamedEventsTest, OpensAnExistingEventAndSetsIt) {
    const std::string name = UniqueName("DrovanaReady");
    UniqueHandle created(::CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
    ASSERT_TRUE(created);

    Win32NamedEvents events;
    EXPECT_NE(events.open(name, NamedEvents::Access::Full), nullptr);
    auto ready = events.open(name, NamedEvents::Access::ModifyState);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(::WaitForSingleObject(created.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ready->set();
    ready->set();  // an event holds one signal, not two
    EXPECT_EQ(::WaitForSingleObject(created.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(created.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Win32NamedEventsTest, AbsentEventIsNotOpened) {
    Win32NamedEvents events;
    EXPECT_EQ(events.open(UniqueName("DrovanaNoEvent"), NamedEvents::Access::Full), nullptr);
}

std::string MutexHolder() {
    return (std::filesystem::path(DROVANA_TEST_BINARY_DIR) / "win32_mutex_holder.exe").string();
}

TEST(MutexSingleInstanceTest, SecondProcessSeesTheMutexHeldAndTakesItOnceReleased) {
    const std::string name = UniqueName("Drovana for ETS2/ATS");
    MutexSingleInstance instance;
    ASSERT_TRUE(instance.acquire(name));

    const UniqueHandle second = StartProcess("\"" + MutexHolder() + "\" \"" + name + "\"");
    ASSERT_TRUE(second);
    EXPECT_EQ(WaitForExit(second, 20s), ERROR_ALREADY_EXISTS);

    instance.release();
    const UniqueHandle third = StartProcess("\"" + MutexHolder() + "\" \"" + name + "\"");
    ASSERT_TRUE(third);
    EXPECT_EQ(WaitForExit(third, 20s), 0);
}

TEST(MutexSingleInstanceTest, KilledHolderLeavesTheMutexFree) {
    const std::string name = UniqueName("Drovana for ETS2/ATS");
    const UniqueHandle holder = StartProcess("\"" + MutexHolder() + "\" \"" + name + "\" 60000");
    ASSERT_TRUE(holder);
    MutexSingleInstance probe;
    for (int i = 0; i < 100 && probe.acquire(name); ++i) {  // until the holder has it
        probe.release();
        ::Sleep(100);
    }
    ASSERT_FALSE(probe.acquire(name)) << "the holder never took the mutex";
    probe.release();

    ::TerminateProcess(holder.get(), 9);
    ASSERT_EQ(WaitForExit(holder, 20s), 9);
    EXPECT_TRUE(probe.acquire(name));
}

}  // namespace
}  // namespace drovana::testing
