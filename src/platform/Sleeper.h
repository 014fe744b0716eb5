#pragma once

namespace drovana {

class Sleeper {
public:
    Sleeper() = default;
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    virtual ~Sleeper() = default;

    // Blocks the calling thread for the given number of milliseconds.
    virtual void sleepMilliseconds(int milliseconds) = 0;
};

}  // namespace drovana
