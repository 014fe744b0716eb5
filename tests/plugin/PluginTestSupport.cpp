#include "PluginTestSupport.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace drovana::testing {
namespace {

constexpr std::size_t kTelemetryBytes = 98;
constexpr std::size_t kMessageBytes = 4096;

template <typename T>
T Get(const unsigned char* block, std::size_t offset) {
    T value{};
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

}  // namespace

std::string PluginFormName(PluginForm form) {
    return form == PluginForm::SharedLibrary ? "SharedLibrary" : "Linked";
}

PluginUnderTest::PluginUnderTest(PluginForm form) {
    if (form == PluginForm::SharedLibrary) {
        library_ = gamehost::PluginLibrary::Load(DROVANA_PLUGIN_FILE, error_);
    }
}

gamehost::PluginEntryPoints PluginUnderTest::entryPoints() const {
    if (library_) {
        return library_->entryPoints();
    }
    return {&::scs_telemetry_init, &::scs_telemetry_shutdown};
}

std::optional<TelemetryBlockView> TelemetryBlockView::Open() {
    const int fd = ::shm_open("/SCSTelemetryExample", O_RDONLY, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    void* data = MAP_FAILED;
    if (::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kTelemetryBytes)) {
        data = ::mmap(nullptr, kTelemetryBytes, PROT_READ, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) {
        return std::nullopt;
    }
    return TelemetryBlockView(static_cast<const unsigned char*>(data));
}

TelemetryBlockView::TelemetryBlockView(TelemetryBlockView&& other) noexcept : data_(other.data_) {
    other.data_ = nullptr;
}

TelemetryBlockView::~TelemetryBlockView() {
    if (data_ != nullptr) {
        ::munmap(const_cast<unsigned char*>(data_), kTelemetryBytes);
    }
}

BlockValues TelemetryBlockView::values() const {
    return {data_[0], Get<std::uint32_t>(data_, 41), Get<float>(data_, 45), Get<float>(data_, 49)};
}

bool TelemetryBlockView::restIsZero() const {
    for (std::size_t i = 1; i < kTelemetryBytes; ++i) {
        if ((i < 41 || i >= 53) && data_[i] != 0) {
            return false;
        }
    }
    return true;
}

std::optional<ObjectFile> StatObject(std::string_view file) {
    struct stat info {};
    if (::stat(("/dev/shm/" + std::string(file)).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return ObjectFile{static_cast<unsigned>(info.st_mode & 07777),
                      static_cast<long long>(info.st_size), static_cast<unsigned>(info.st_uid)};
}

bool ObjectExists(std::string_view file) {
    return StatObject(file).has_value();
}

bool AnyGameLinkObject() {
    for (const char* file : {"SCSTelemetryExample", "SCSTelemetryLogInput", "sem.SCSMemoryReady",
                             "sem.SCSMemoryComplete"}) {
        if (ObjectExists(file)) {
            return true;
        }
    }
    return false;
}

bool SendLine(std::string_view bytes, std::optional<std::uint16_t> length) {
    const int fd = ::shm_open("/SCSTelemetryLogInput", O_RDWR, 0);
    if (fd < 0) {
        return false;
    }
    void* data = ::mmap(nullptr, kMessageBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    sem_t* ready = ::sem_open("/SCSMemoryReady", 0);
    if (data == MAP_FAILED || ready == SEM_FAILED) {
        if (data != MAP_FAILED) {
            ::munmap(data, kMessageBytes);
        }
        return false;
    }
    auto* block = static_cast<unsigned char*>(data);
    std::memset(block, 0, kMessageBytes);
    const std::uint16_t n = length.value_or(static_cast<std::uint16_t>(bytes.size()));
    block[0] = static_cast<unsigned char>(n & 0xFFU);
    block[1] = static_cast<unsigned char>(n >> 8U);
    std::memcpy(block + 2, bytes.data(), std::min(bytes.size(), kMessageBytes - 2));
    int count = 0;
    if (::sem_getvalue(ready, &count) == 0 && count == 0) {
        ::sem_post(ready);
    }
    ::sem_close(ready);
    ::munmap(data, kMessageBytes);
    return true;
}

}  // namespace drovana::testing
