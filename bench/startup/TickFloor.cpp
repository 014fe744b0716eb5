// The floor of a counting tick: what any program that reads the telemetry block twice a second
// must do, and nothing else. Every 500 ms it opens the block; when it is there, it waits the
// 120 ms the game is given, reads its 98 bytes and closes it. With `save` it also writes 21 lines
// on every sixth such tick the least crash-safe way (a temporary file, fsync, rename, fsync of
// the folder), as counting saves config.cfg every 3 s. Its wake-ups and CPU time, measured beside
// the program in the same run, are what the program's counting is compared against.
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

void AddMilliseconds(timespec& time, long milliseconds) {
    time.tv_nsec += milliseconds * 1'000'000L;
    time.tv_sec += time.tv_nsec / 1'000'000'000L;
    time.tv_nsec %= 1'000'000'000L;
}

void SleepUntil(const timespec& deadline) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

// The 21 lines of a first save, as the program writes them.
std::string SavedLines() {
    std::string text;
    for (const char* line : {"alert_time=80",
                             "alert_time_period=20",
                             "allowed_overspeed=0",
                             "hotkey_tacho=[123]",
                             "max_driving_time=540",
                             "max_twoweek_driving_time=5400",
                             "max_week_driving_time=3360",
                             "show_remaining_time=1",
                             "sleeping_time=660",
                             "sleeping_week_time=2700",
                             "tacho_driving_time=0",
                             "tacho_newshift_time=0",
                             "tacho_newweek_time=0",
                             "tacho_pause_time=0",
                             "tacho_small_driving_time=0",
                             "tacho_twoweek_driving_time=0",
                             "tacho_week_driving_time=0",
                             "use_newshift_time=0",
                             "use_newweek_time=1",
                             "use_speed_limit_changing=1",
                             "use_speed_warning=1"}) {
        text.append(line).append("\r\n");
    }
    return text;
}

void Save(const std::string& bytes) {
    const int fd = open("floor.cfg.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    fsync(fd);
    close(fd);
    if (written && rename("floor.cfg.tmp", "floor.cfg") == 0) {
        const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fsync(dir);
        close(dir);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool saving = argc > 1 && std::strcmp(argv[1], "save") == 0;
    const std::string lines = SavedLines();
    int counted = 0;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    std::array<char, 98> block{};
    for (;;) {
        AddMilliseconds(next, 500);
        SleepUntil(next);
        const int fd = shm_open("/SCSTelemetryExample", O_RDONLY | O_CLOEXEC, 0);
        if (fd < 0) {
            continue;
        }
        timespec wait{};
        clock_gettime(CLOCK_MONOTONIC, &wait);
        AddMilliseconds(wait, 120);
        SleepUntil(wait);
        if (pread(fd, block.data(), block.size(), 0) < 0) {
            block[0] = 0;
        }
        close(fd);
        if (saving && ++counted % 6 == 0) {
            Save(lines);
        }
    }
}
