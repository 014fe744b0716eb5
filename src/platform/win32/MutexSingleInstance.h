#pragma once

#include "platform/SingleInstance.h"
#include "platform/win32/UniqueHandle.h"

namespace drovana {

// A named mutex created as owned; GetLastError() == ERROR_ALREADY_EXISTS (183) right after
// CreateMutexA means another process holds it. Windows releases it when the process ends.
class MutexSingleInstance final : public SingleInstance {
public:
    MutexSingleInstance() = default;
    bool acquire(std::string_view name) override;
    void release() override;

private:
    UniqueHandle mutex_;
};

}  // namespace drovana
