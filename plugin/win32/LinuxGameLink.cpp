#include "LinuxGameLink.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace drovana::plugin {
namespace {

// What glibc (2.36, x86-64) writes for sem_open(NAME, O_CREAT, mode, 0): the count (u32 at 0),
// the waiters (u32 at 4) and 0x80 at 8, its mark of a process-shared semaphore.
constexpr std::size_t kSemaphoreBytes = 32;
constexpr std::size_t kSemaphorePrivateOffset = 8;
constexpr unsigned char kSemaphoreShared = 0x80;

constexpr const wchar_t* kFolder = L"Z:\\dev\\shm";

// One file's names: "Z:\\dev\\shm\\sem.SCSMemoryReady" for Windows, its leaf, and
// "/dev/shm/sem.SCSMemoryReady" as the log shows it.
struct FileSpec {
    wchar_t path[64] = {};
    wchar_t leaf[48] = {};
    char name[64] = {};
    std::size_t size = 0;
};

template <typename Char>
constexpr void Append(Char* out, std::size_t& at, const char* text) {
    for (; *text != '\0'; ++text) {
        out[at++] = static_cast<Char>(*text);
    }
}

// glibc keeps a semaphore NAME as /dev/shm/sem.NAME, a shared-memory object as /dev/shm/NAME.
constexpr FileSpec Spec(gamelink::ObjectName object, const char* prefix, std::size_t size) {
    FileSpec spec;
    spec.size = size;
    std::size_t path = 0;
    std::size_t leaf = 0;
    std::size_t name = 0;
    Append(spec.path, path, "Z:\\dev\\shm\\");
    Append(spec.name, name, "/dev/shm/");
    for (const char* part : {prefix, object.name()}) {
        Append(spec.path, path, part);
        Append(spec.leaf, leaf, part);
        Append(spec.name, name, part);
    }
    return spec;
}

constexpr FileSpec kFiles[LinuxGameLink::kFileCount] = {
    Spec(gamelink::kTelemetryBlock, "", kTelemetryBlockBytes),
    Spec(gamelink::kMessageBlock, "", kMessageBlockBytes),
    Spec(gamelink::kReadySignal, "sem.", kSemaphoreBytes),
    Spec(gamelink::kCompleteSignal, "sem.", kSemaphoreBytes),
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Opens what is at a path itself, a folder too, whatever it is, without reading it.
constexpr DWORD kInspectFlags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

HANDLE AsHandle(void* file) {
    return static_cast<HANDLE>(file);
}

DWORD ReadAt(HANDLE file, DWORD offset, void* bytes, DWORD count) {
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD done = 0;
    return ::ReadFile(file, bytes, count, &done, &at) ? done : 0;
}

bool WriteAt(HANDLE file, DWORD offset, const void* bytes, DWORD count) {
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD done = 0;
    return ::WriteFile(file, bytes, count, &done, &at) && done == count;
}

// The SID of the user this process runs as; Wine gives it to files whose Unix owner is the
// user running Wine, and S-1-5-7 (anonymous) to those of every other user.
struct UserSid {
    union {
        TOKEN_USER user;
        unsigned char bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } token{};

    bool load() {
        HANDLE process = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &process)) {
            return false;
        }
        DWORD needed = 0;
        const bool loaded =
            ::GetTokenInformation(process, TokenUser, &token, sizeof token, &needed) != 0;
        ::CloseHandle(process);
        return loaded;
    }
    PSID sid() { return token.user.User.Sid; }
};

// Owned by the user with read and write for the user alone: Wine makes such a file with mode
// 0640 (less with a stricter umask), so no other user can write it.
struct OwnerOnlySecurity {
    SECURITY_DESCRIPTOR descriptor{};
    union {
        ACL acl;
        unsigned char bytes[sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE];
    } dacl{};
    SECURITY_ATTRIBUTES attributes{};

    bool build(PSID user) {
        if (!::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
            !::InitializeAcl(&dacl.acl, sizeof dacl, ACL_REVISION) ||
            !::AddAccessAllowedAce(&dacl.acl, ACL_REVISION,
                                   FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE, user) ||
            !::SetSecurityDescriptorDacl(&descriptor, TRUE, &dacl.acl, FALSE) ||
            !::SetSecurityDescriptorOwner(&descriptor, user, FALSE)) {
            return false;
        }
        attributes = {sizeof attributes, &descriptor, FALSE};
        return true;
    }
};

bool OwnedBy(HANDLE file, PSID user) {
    union {
        SECURITY_DESCRIPTOR_RELATIVE header;
        unsigned char bytes[512];
    } descriptor{};
    DWORD needed = 0;
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    return ::GetKernelObjectSecurity(file, OWNER_SECURITY_INFORMATION, &descriptor,
                                     sizeof descriptor, &needed) &&
           ::GetSecurityDescriptorOwner(&descriptor, &owner, &defaulted) && owner != nullptr &&
           ::EqualSid(owner, user);
}

HANDLE OpenToInspect(const wchar_t* path, DWORD access) {
    return ::CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING, kInspectFlags, nullptr);
}

// Wine follows a symbolic link when it opens a path, and a delete through the name then removes
// the link's target: only a name that leads to itself in the folder is ever touched.
bool LeadsToItself(HANDLE file, const wchar_t* leaf) {
    wchar_t folder[MAX_PATH] = {};
    HANDLE shm = OpenToInspect(kFolder, 0);
    if (shm == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD folderLength = ::GetFinalPathNameByHandleW(shm, folder, MAX_PATH, 0);
    ::CloseHandle(shm);
    wchar_t expected[MAX_PATH] = {};
    wchar_t found[MAX_PATH] = {};
    const DWORD foundLength = ::GetFinalPathNameByHandleW(file, found, MAX_PATH, 0);
    return folderLength > 0 && folderLength < MAX_PATH && foundLength > 0 &&
           foundLength < MAX_PATH &&
           std::swprintf(expected, MAX_PATH, L"%ls\\%ls", folder, leaf) > 0 &&
           std::wcscmp(found, expected) == 0;
}

// Clears the way for a new file at `spec.path`: a leftover regular file of this user (a crashed
// game's) is removed. Anything else stays and is never used.
bool RemoveLeftover(const FileSpec& spec, PSID user, ErrorText& why) {
    WIN32_FILE_ATTRIBUTE_DATA found{};
    if (!::GetFileAttributesExW(spec.path, GetFileExInfoStandard, &found)) {
        // Wine answers so for what it cannot describe as a file: a FIFO, a socket, a device.
        std::snprintf(why.text, sizeof why.text, "%s exists and is not a regular file (error %lu)",
                      spec.name, ::GetLastError());
        return false;
    }
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        std::snprintf(why.text, sizeof why.text, "%s exists and is a folder", spec.name);
        return false;
    }
    HANDLE file = OpenToInspect(spec.path, READ_CONTROL);
    BY_HANDLE_FILE_INFORMATION info{};
    const char* problem = nullptr;
    if (file == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file, &info)) {
        problem = "cannot be inspected";
    } else if (!LeadsToItself(file, spec.leaf)) {
        problem = "is a link to another file";
    } else if (info.nNumberOfLinks != 1) {
        problem = "has other names (hard links)";
    } else if (!OwnedBy(file, user)) {
        problem = "belongs to another user";
    }
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    if (problem != nullptr) {
        std::snprintf(why.text, sizeof why.text, "%s %s", spec.name, problem);
        return false;
    }
    if (!::DeleteFileW(spec.path)) {
        std::snprintf(why.text, sizeof why.text, "cannot remove the leftover %s (error %lu)",
                      spec.name, ::GetLastError());
        return false;
    }
    return true;
}

HANDLE CreateNew(const FileSpec& spec, SECURITY_ATTRIBUTES& security) {
    return ::CreateFileW(spec.path, GENERIC_READ | GENERIC_WRITE, kShareAll, &security, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateFile(const FileSpec& spec, PSID user, SECURITY_ATTRIBUTES& security, ErrorText& why) {
    HANDLE file = CreateNew(spec, security);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_EXISTS) {
        if (!RemoveLeftover(spec, user, why)) {
            return nullptr;
        }
        file = CreateNew(spec, security);
    }
    if (file == INVALID_HANDLE_VALUE) {
        std::snprintf(why.text, sizeof why.text, "cannot create %s (error %lu)", spec.name,
                      ::GetLastError());
        return nullptr;
    }
    unsigned char content[kMessageBlockBytes] = {};
    if (spec.size == kSemaphoreBytes) {
        content[kSemaphorePrivateOffset] = kSemaphoreShared;
    }
    if (!WriteAt(file, 0, content, static_cast<DWORD>(spec.size))) {
        std::snprintf(why.text, sizeof why.text, "cannot write %s (error %lu)", spec.name,
                      ::GetLastError());
        ::CloseHandle(file);
        ::DeleteFileW(spec.path);
        return nullptr;
    }
    return file;
}

bool ReadIdentity(HANDLE file, unsigned long& volume, unsigned long& high, unsigned long& low) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) {
        return false;
    }
    volume = info.dwVolumeSerialNumber;
    high = info.nFileIndexHigh;
    low = info.nFileIndexLow;
    return true;
}

bool FlatpakWithoutHostShm() {
    HANDLE info = ::CreateFileW(L"Z:\\.flatpak-info", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (info == INVALID_HANDLE_VALUE) {
        return false;
    }
    char text[4096] = {};
    ReadAt(info, 0, text, sizeof text - 1);
    ::CloseHandle(info);
    return !LinuxGameLink::FlatpakSharesHostShm(text);
}

bool HostShmReachable(ErrorText& why) {
    const DWORD attributes = ::GetFileAttributesW(kFolder);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        std::snprintf(why.text, sizeof why.text,
                      "Z:\\dev\\shm cannot be reached (error %lu): the prefix has no drive Z: "
                      "for the Linux root",
                      ::GetLastError());
        return false;
    }
    if (FlatpakWithoutHostShm()) {
        std::snprintf(why.text, sizeof why.text,
                      "Steam runs as a Flatpak without --device=shm, so its /dev/shm is not the "
                      "system's");
        return false;
    }
    return true;
}

}  // namespace

// Flatpak's Steam sees the system's /dev/shm only with --device=shm (or =all); without it, its
// /dev/shm is the sandbox's own and no Linux program outside sees the files.
bool LinuxGameLink::FlatpakSharesHostShm(const char* info) {
    const char* devices = std::strstr(info, "\ndevices=");
    if (devices == nullptr) {
        return false;
    }
    devices += std::strlen("\ndevices");  // at the '='
    const char* end = std::strchr(devices, '\n');
    const std::size_t length =
        end == nullptr ? std::strlen(devices) : static_cast<std::size_t>(end - devices);
    char line[512] = {};  // "=dri;shm;", each device between '=' or ';' and ';'
    std::memcpy(line, devices, length < sizeof line - 2 ? length : sizeof line - 2);
    std::strcat(line, ";");
    for (const char* device : {"shm;", "all;"}) {
        for (const char* at = std::strstr(line, device); at != nullptr;
             at = std::strstr(at + 1, device)) {
            if (at[-1] == '=' || at[-1] == ';') {
                return true;
            }
        }
    }
    return false;
}

bool LinuxGameLink::RunningUnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool LinuxGameLink::create(ErrorText& why) {
    if (!HostShmReachable(why)) {
        return false;
    }
    UserSid user;
    OwnerOnlySecurity security;
    if (!user.load() || !security.build(user.sid())) {
        std::snprintf(why.text, sizeof why.text, "cannot describe the files' owner (error %lu)",
                      ::GetLastError());
        return false;
    }
    publishedOnce_ = false;
    // "complete" last, as on Linux: its existence tells Drovana that lines are taken.
    for (int i = 0; i < kFileCount; ++i) {
        HANDLE file = CreateFile(kFiles[i], user.sid(), security.attributes, why);
        Identity& identity = identities_[i];
        if (file == nullptr ||
            !ReadIdentity(file, identity.volume, identity.indexHigh, identity.indexLow)) {
            if (file != nullptr) {
                ::CloseHandle(file);
                ::DeleteFileW(kFiles[i].path);
            }
            destroy();
            return false;
        }
        files_[i] = file;
    }
    return true;
}

void LinuxGameLink::destroy() {
    for (int i = kFileCount - 1; i >= 0; --i) {
        if (files_[i] == nullptr) {
            continue;
        }
        ::CloseHandle(AsHandle(files_[i]));
        files_[i] = nullptr;
        // Only a regular file is opened to compare: a FIFO put there meanwhile stays untouched.
        WIN32_FILE_ATTRIBUTE_DATA there{};
        if (!::GetFileAttributesExW(kFiles[i].path, GetFileExInfoStandard, &there) ||
            (there.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            continue;
        }
        HANDLE now = OpenToInspect(kFiles[i].path, 0);
        if (now == INVALID_HANDLE_VALUE) {
            continue;
        }
        Identity found;
        const bool same = LeadsToItself(now, kFiles[i].leaf) &&
                          ReadIdentity(now, found.volume, found.indexHigh, found.indexLow) &&
                          found.volume == identities_[i].volume &&
                          found.indexHigh == identities_[i].indexHigh &&
                          found.indexLow == identities_[i].indexLow;
        ::CloseHandle(now);
        if (same) {
            ::DeleteFileW(kFiles[i].path);
        }
    }
}

void LinuxGameLink::publishTelemetry(const unsigned char (&block)[kTelemetryBlockBytes]) {
    if (publishedOnce_ && std::memcmp(block, published_, sizeof published_) == 0) {
        return;
    }
    // A failed write (a file truncated meanwhile grows back) is tried again with the next change.
    if (WriteAt(AsHandle(files_[static_cast<int>(File::Telemetry)]), 0, block, sizeof published_)) {
        std::memcpy(published_, block, sizeof published_);
        publishedOnce_ = true;
    }
}

// Drovana posts only while the count is 0 and never waits, and nothing but this plugin takes:
// a count read as n > 0 cannot grow before it is written back as 0 (see docs/linux-game-link.md).
// Several posts fold into one line read, as with the Windows event.
bool LinuxGameLink::takeReady() {
    HANDLE ready = AsHandle(files_[static_cast<int>(File::Ready)]);
    std::uint32_t count = 0;
    if (ReadAt(ready, 0, &count, sizeof count) != sizeof count || count == 0) {
        return false;
    }
    const std::uint32_t zero = 0;
    return WriteAt(ready, 0, &zero, sizeof zero);
}

bool LinuxGameLink::readMessages(unsigned char* block) {
    constexpr auto kWhole = static_cast<DWORD>(kMessageBlockBytes);
    return ReadAt(AsHandle(files_[static_cast<int>(File::Messages)]), 0, block, kWhole) == kWhole;
}

}  // namespace drovana::plugin
