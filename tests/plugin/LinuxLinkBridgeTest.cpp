// The .dll's Linux side under Wine against the real glibc: the probe (the plugin's code as a
// Windows program) makes and serves the four files in /dev/shm; this Linux process plants what a
// crashed game, another user or a hostile program leaves there, and posts as Drovana does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "WineTools.h"
#include "platform/GameLinkLayout.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

std::string ProbeFile() {
    return Win64Build() + "/tests/plugin/drovana-linux-link-probe.exe";
}

std::string Shm(const std::string& file) {
    return kShm + file;
}

std::optional<struct stat> Lstat(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

void Remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        ::rmdir(path.c_str());
    }
}

void RemoveLinkFiles() {
    for (const char* file : kLinuxLinkFiles) {
        Remove(Shm(file));
    }
}

// A semaphore by glibc's name ("/SCSMemoryReady" for /dev/shm/sem.SCSMemoryReady).
sem_t* OpenSemaphore(const std::string& name, int flags = 0) {
    sem_t* semaphore = ::sem_open(("/" + name).c_str(), flags, 0600, 0U);
    return semaphore == SEM_FAILED ? nullptr : semaphore;
}

std::optional<int> Count(const std::string& name) {
    sem_t* semaphore = OpenSemaphore(name);
    if (semaphore == nullptr) {
        return std::nullopt;
    }
    int value = -1;
    ::sem_getvalue(semaphore, &value);
    ::sem_close(semaphore);
    return value;
}

void Post(const std::string& name, int times) {
    sem_t* semaphore = OpenSemaphore(name);
    ASSERT_NE(semaphore, nullptr) << name;
    for (int i = 0; i < times; ++i) {
        ::sem_post(semaphore);
    }
    ::sem_close(semaphore);
}

// What glibc itself writes for a new process-shared semaphore at count 0.
std::string GlibcSemaphoreBytes() {
    const std::string name = UniqueName("drovana-reference");
    sem_t* semaphore = OpenSemaphore(name, O_CREAT | O_EXCL);
    EXPECT_NE(semaphore, nullptr);
    const std::string bytes = ReadFileBytes(Shm("sem." + name));
    ::sem_close(semaphore);
    ::sem_unlink(("/" + name).c_str());
    return bytes;
}

// Drovana's line: zeros, the u16 length, the UTF-8 bytes, written by offset.
void WriteLine(const std::string& text) {
    std::string block(4096, '\0');
    gamelink::EncodeLine(text.data(), text.size(), reinterpret_cast<unsigned char*>(block.data()));
    const int fd = ::open(Shm("SCSTelemetryLogInput").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, block.data(), block.size(), 0), 4096);
    ::close(fd);
}

// The probe answers each command with one line.
class Probe {
public:
    Probe()
        : process_(
              UnderWine({ProbeFile()}), {{"WINEDEBUG", "-all"}},
              ChildProcess::Options{.pipeStdin = true, .stderrFile = {}, .workingDirectory = {}}) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() {
        process_.closeStdin();
        process_.wait(30s);
    }
    std::string ask(const std::string& command) {
        process_.writeStdin(command + "\n");
        std::string answer = process_.readLine(60s).value_or("<no answer>");
        if (!answer.empty() && answer.back() == '\r') {  // Windows' text mode
            answer.pop_back();
        }
        return answer;
    }

private:
    ChildProcess process_;
};

class LinuxLinkBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        DROVANA_REQUIRE_WINE({ProbeFile()});
        RemoveLinkFiles();
    }
    void TearDown() override {
        RemoveLinkFiles();
        Remove(Shm("drovana-victim"));
    }
};

void ExpectNoLinkFile() {
    for (const char* file : kLinuxLinkFiles) {
        EXPECT_FALSE(Lstat(Shm(file)).has_value()) << file;
    }
}

void ExpectFreshFiles() {
    const std::size_t sizes[] = {98, 4096, 32, 32};
    const std::string semaphore = GlibcSemaphoreBytes();
    for (std::size_t i = 0; i < std::size(kLinuxLinkFiles); ++i) {
        const std::string path = Shm(kLinuxLinkFiles[i]);
        const auto info = Lstat(path);
        ASSERT_TRUE(info.has_value()) << path;
        EXPECT_TRUE(S_ISREG(info->st_mode)) << path;
        EXPECT_EQ(info->st_uid, ::getuid()) << path;
        EXPECT_EQ(info->st_mode & 022U, 0U) << path << ": writable by others";
        EXPECT_EQ(static_cast<std::size_t>(info->st_size), sizes[i]) << path;
        const std::string bytes = ReadFileBytes(path);
        if (i >= 2) {
            EXPECT_EQ(bytes, semaphore) << path << ": not glibc's bytes";
        } else {
            EXPECT_EQ(bytes, std::string(sizes[i], '\0')) << path;
        }
    }
}

struct MakeCase {
    const char* name;
    std::function<void()> plant;  // what lies in /dev/shm before the game starts
    bool rootOnly = false;
    const char* refusal = nullptr;  // nullptr: the files are made
    std::function<void()> check = [] {};
};

void PlantFile(const std::string& file, const std::string& bytes) {
    WriteFileBytes(Shm(file), bytes);
}

const MakeCase kMakeCases[] = {
    {.name = "NothingThere", .plant = [] {}},
    {.name = "LeftoversOfThisUsersCrashedGame",
     .plant =
         [] {
             PlantFile("SCSTelemetryExample", "junk of a wrong size");
             sem_t* ready = OpenSemaphore("SCSMemoryReady", O_CREAT);
             ::sem_post(ready);
             ::sem_post(ready);
             ::sem_close(ready);
         },
     .check = [] { EXPECT_EQ(Count("SCSMemoryReady"), 0) << "a stale signal survived"; }},
    {.name = "ASymlinkToAnotherFile",
     .plant =
         [] {
             PlantFile("drovana-victim", "keep");
             ASSERT_EQ(
                 ::symlink(Shm("drovana-victim").c_str(), Shm("SCSTelemetryLogInput").c_str()), 0);
         },
     .refusal = "/dev/shm/SCSTelemetryLogInput is a link to another file",
     .check =
         [] {
             EXPECT_EQ(ReadFileBytes(Shm("drovana-victim")), "keep");
             EXPECT_TRUE(S_ISLNK(Lstat(Shm("SCSTelemetryLogInput"))->st_mode));
         }},
    {.name = "AHardLinkToAnotherFile",
     .plant =
         [] {
             PlantFile("drovana-victim", "keep");
             ASSERT_EQ(::link(Shm("drovana-victim").c_str(), Shm("SCSTelemetryExample").c_str()),
                       0);
         },
     .refusal = "/dev/shm/SCSTelemetryExample has other names (hard links)",
     .check = [] { EXPECT_EQ(ReadFileBytes(Shm("drovana-victim")), "keep"); }},
    {.name = "AnotherUsersFile",
     .plant =
         [] {
             PlantFile("SCSTelemetryLogInput", "theirs");
             ASSERT_EQ(::chown(Shm("SCSTelemetryLogInput").c_str(), kNobody, kNobody), 0);
         },
     .rootOnly = true,
     .refusal = "/dev/shm/SCSTelemetryLogInput belongs to another user",
     .check =
         [] {
             EXPECT_EQ(ReadFileBytes(Shm("SCSTelemetryLogInput")), "theirs");
             EXPECT_EQ(Lstat(Shm("SCSTelemetryLogInput"))->st_uid, kNobody);
         }},
    {.name = "AFifo",
     .plant = [] { ASSERT_EQ(::mkfifo(Shm("sem.SCSMemoryComplete").c_str(), 0600), 0); },
     .refusal = "/dev/shm/sem.SCSMemoryComplete exists and is not a regular file",
     .check = [] { EXPECT_TRUE(S_ISFIFO(Lstat(Shm("sem.SCSMemoryComplete"))->st_mode)); }},
    {.name = "AFolder",
     .plant = [] { ASSERT_EQ(::mkdir(Shm("SCSTelemetryExample").c_str(), 0700), 0); },
     .refusal = "/dev/shm/SCSTelemetryExample exists and is a folder",
     .check = [] { EXPECT_TRUE(S_ISDIR(Lstat(Shm("SCSTelemetryExample"))->st_mode)); }},
};

class LinuxLinkMakeTest : public LinuxLinkBridgeTest,
                          public ::testing::WithParamInterface<MakeCase> {};

TEST_P(LinuxLinkMakeTest, MakesItsOwnFilesOrNone) {
    const MakeCase& c = GetParam();
    if (c.rootOnly && ::geteuid() != 0) {
        GTEST_SKIP() << "only root can make another user's file";
    }
    c.plant();
    Probe probe;
    ASSERT_EQ(probe.ask("wine"), "wine yes");
    const std::string answer = probe.ask("create");
    if (c.refusal == nullptr) {
        ASSERT_EQ(answer, "created");
        ExpectFreshFiles();
    } else {
        EXPECT_EQ(answer.rfind(std::string("refused: ") + c.refusal, 0), 0U) << answer;
        // Nothing of its own stays beside what was planted.
        for (const char* file : kLinuxLinkFiles) {
            if (std::string(c.refusal).rfind(kShm + std::string(file) + " ", 0) != 0) {
                EXPECT_FALSE(Lstat(Shm(file)).has_value()) << file;
            }
        }
    }
    c.check();
    if (c.refusal == nullptr) {
        EXPECT_EQ(probe.ask("destroy"), "destroyed");
        ExpectNoLinkFile();
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, LinuxLinkMakeTest, ::testing::ValuesIn(kMakeCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct SignalCase {
    const char* name;
    int posts;
    std::vector<std::string> takes;  // the answers to "take", in turn
};

const SignalCase kSignalCases[] = {
    {"NoPost", 0, {"none"}},
    {"OnePost", 1, {"taken", "none"}},
    {"TwoPostsFoldIntoOne", 2, {"taken", "none"}},
};

class LinuxLinkSignalTest : public LinuxLinkBridgeTest,
                            public ::testing::WithParamInterface<SignalCase> {};

TEST_P(LinuxLinkSignalTest, APostByGlibcIsTakenAndTheCountIsZeroAgain) {
    const SignalCase& c = GetParam();
    Probe probe;
    ASSERT_EQ(probe.ask("create"), "created");
    WriteLine("Grüße aus Linux");
    Post("SCSMemoryReady", c.posts);
    EXPECT_EQ(Count("SCSMemoryReady"), c.posts);
    for (const std::string& expected : c.takes) {
        EXPECT_EQ(probe.ask("take"), expected);
        EXPECT_EQ(Count("SCSMemoryReady"), 0);
    }
    EXPECT_EQ(probe.ask("read"), "line: Grüße aus Linux");
    // Drovana's next line after the take: posted at count 0 again, taken again.
    Post("SCSMemoryReady", 1);
    EXPECT_EQ(probe.ask("take"), "taken");
    EXPECT_EQ(probe.ask("destroy"), "destroyed");
    ExpectNoLinkFile();
}

INSTANTIATE_TEST_SUITE_P(Posts, LinuxLinkSignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LinuxLinkBridgeTest, TheTelemetryReachesALinuxReader) {
    Probe probe;
    ASSERT_EQ(probe.ask("create"), "created");
    ASSERT_EQ(probe.ask("publish 5000"), "published");
    const std::string block = ReadFileBytes(Shm("SCSTelemetryExample"));
    ASSERT_EQ(block.size(), 98U);
    const auto fields =
        gamelink::DecodeTelemetry(reinterpret_cast<const unsigned char*>(block.data()));
    EXPECT_EQ(fields.flag, 1);
    EXPECT_EQ(fields.clock, 5000U);
}

TEST_F(LinuxLinkBridgeTest, FilesTruncatedByAnotherProcessAreNoLineAndNoFault) {
    Probe probe;
    ASSERT_EQ(probe.ask("create"), "created");
    for (const char* file : kLinuxLinkFiles) {
        ASSERT_EQ(::truncate(Shm(file).c_str(), 0), 0) << file;
    }
    EXPECT_EQ(probe.ask("take"), "none");
    EXPECT_EQ(probe.ask("read"), "not whole");
    EXPECT_EQ(probe.ask("publish 7"), "published");
    EXPECT_EQ(ReadFileBytes(Shm("SCSTelemetryExample")).size(), 98U);
    EXPECT_EQ(probe.ask("destroy"), "destroyed");
    ExpectNoLinkFile();
}

TEST_F(LinuxLinkBridgeTest, ShutdownLeavesWhatOthersPutInPlaceOfItsFiles) {
    Probe probe;
    ASSERT_EQ(probe.ask("create"), "created");
    Remove(Shm("SCSTelemetryExample"));
    PlantFile("SCSTelemetryExample", "the next game's");
    Remove(Shm("SCSTelemetryLogInput"));
    ASSERT_EQ(::mkfifo(Shm("SCSTelemetryLogInput").c_str(), 0600), 0);
    EXPECT_EQ(probe.ask("destroy"), "destroyed");
    EXPECT_EQ(ReadFileBytes(Shm("SCSTelemetryExample")), "the next game's");
    EXPECT_TRUE(S_ISFIFO(Lstat(Shm("SCSTelemetryLogInput"))->st_mode));
    for (const char* file : {"sem.SCSMemoryReady", "sem.SCSMemoryComplete"}) {
        EXPECT_FALSE(Lstat(Shm(file)).has_value()) << file;
    }
}

TEST_F(LinuxLinkBridgeTest, APrefixWithoutDriveZMakesNothing) {
    const std::filesystem::path drives =
        std::filesystem::path(std::getenv("WINEPREFIX")) / "dosdevices";
    std::filesystem::rename(drives / "z:", drives / "z-aside");
    const std::string answer = Probe().ask("create");
    std::filesystem::rename(drives / "z-aside", drives / "z:");
    EXPECT_EQ(answer.rfind("refused: Z:\\dev\\shm cannot be reached", 0), 0U) << answer;
    ExpectNoLinkFile();
}

struct FlatpakCase {
    const char* context;  // the devices line of /.flatpak-info's [Context]
    bool shared;
};

class LinuxLinkFlatpakTest : public LinuxLinkBridgeTest,
                             public ::testing::WithParamInterface<FlatpakCase> {};

TEST_P(LinuxLinkFlatpakTest, TheSandboxSharesTheSystemsShmOnlyWithItsDevice) {
    Probe probe;
    EXPECT_EQ(probe.ask(std::string("flatpak ") + GetParam().context),
              GetParam().shared ? "shm shared" : "shm not shared");
}

INSTANTIATE_TEST_SUITE_P(Devices, LinuxLinkFlatpakTest,
                         ::testing::Values(FlatpakCase{"devices=dri;shm;", true},
                                           FlatpakCase{"devices=shm", true},
                                           FlatpakCase{"devices=all;", true},
                                           FlatpakCase{"devices=dri;", false},
                                           FlatpakCase{"devices=dri;!shm;", false},
                                           FlatpakCase{"devices=dri;shmem;", false},
                                           FlatpakCase{"sockets=x11;shm;", false}));

}  // namespace
}  // namespace drovana::testing
