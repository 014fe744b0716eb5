/*
 * Checks that an event counts as absent, without a hang, when a FIFO or another user's semaphore
 * sits at its name.
 */
#include "platform/linux/PosixNamedEvents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "SimObjects.h"
#include "TestSupport.h"

namespace drovana {
namespace {

using sim::CreatedSemaphore;
using testing::UniqueName;

std::unique_ptr<CreatedSemaphore> MakeSemaphore(const std::string& name) {
    std::string error;
    auto semaphore = CreatedSemaphore::Create(name, false, error);
    EXPECT_NE(semaphore, nullptr) << error;
    return semaphore;
}

int CountOf(CreatedSemaphore& semaphore) {
    // Stays -1 if sem_getvalue fails, so a failed read cannot pass for a count of zero.
    int value = -1;
    ::sem_getvalue(semaphore.get(), &value);
    return value;
}

// The rest of the event contract runs in LinuxContractTest.cpp; here what only Linux has.

TEST(PosixNamedEvents, FifoAtTheNameIsAbsentWithoutBlocking) {
    const std::string name = UniqueName("DrovanaFifoEvent");
    // glibc keeps the semaphore x in the file /dev/shm/sem.x, so the FIFO stands exactly where the
    // event is looked for.
    const testing::PlantedFifo fifo("/dev/shm/sem." + name);
    PosixNamedEvents events;
    std::unique_ptr<NamedEvent> event;
    EXPECT_TRUE(
        fifo.ReturnsWithoutAWriter([&] { event = events.open(name, NamedEvents::Access::Full); }));
    EXPECT_EQ(event, nullptr);
}

TEST(PosixNamedEvents, EventOfAnotherUserIsAbsent) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a semaphore to another user";
    }
    const std::string name = UniqueName("DrovanaForeignEvent");
    auto owner = MakeSemaphore(name);
    ASSERT_EQ(::chown(("/dev/shm/sem." + name).c_str(), 65534, 65534), 0);
    PosixNamedEvents events;
    // Root passes ordinary permission checks, so only a comparison of owners can refuse this.
    EXPECT_EQ(events.open(name, NamedEvents::Access::Full), nullptr);
    EXPECT_EQ(CountOf(*owner), 0);
}

}  // namespace
}  // namespace drovana
