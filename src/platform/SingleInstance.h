#pragma once

#include <string_view>

namespace drovana {

class SingleInstance {
public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    virtual ~SingleInstance() = default;

    // Takes the guard of that name for this process. False only when another process of the same
    // user holds it; any other failure counts as taken. The guard is held until release() or the
    // end of the process, also an abnormal one.
    virtual bool acquire(std::string_view name) = 0;

    // Gives up a guard this process did not get or no longer needs.
    virtual void release() = 0;
};

}  // namespace drovana
