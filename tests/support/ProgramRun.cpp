/*
 * Runs the built program as a child process in temporary folders and turns its ending into a test
 * result. The constructor fixes the command and environment, start creates the child that end,
 * endsByItself and kill act on, and startAnother hands its child to the caller instead. Both
 * starts go through launch, so they use the same folders and the variables set so far.
 */
#include "ProgramRun.h"

#include <signal.h>

namespace drovana::testing {

std::string BuiltProgram() {
    return DROVANA_PROGRAM;
}

ProgramRun::ProgramRun(std::string display, std::vector<std::string> command)
    : command_(std::move(command)),
      environment_{{"DISPLAY", std::move(display)},
                   {"XDG_RUNTIME_DIR", runtime_.path()},
                   {"HOME", home_.path()},
                   {"SDL_AUDIODRIVER", "dummy"},
                   {"QT_QPA_PLATFORM", "xcb"}} {}

ProgramRun::~ProgramRun() {
    // The child must be dead before the members go, because their destructors delete the folders
    // it works in.
    kill();
}

void ProgramRun::setVariable(const std::string& name, const std::string& value) {
    environment_[name] = value;
}

std::unique_ptr<ChildProcess> ProgramRun::launch(ChildProcess::Options options) const {
    // Replaces any working directory the caller put into the options.
    options.workingDirectory = data_.path();
    return std::make_unique<ChildProcess>(command_, environment_, std::move(options));
}

ChildProcess& ProgramRun::start(ChildProcess::Options options) {
    process_ = launch(std::move(options));
    return *process_;
}

std::unique_ptr<ChildProcess> ProgramRun::startAnother() const {
    return launch({});
}

::testing::AssertionResult ProgramRun::end(std::chrono::milliseconds timeout) {
    if (!process_) {
        return ::testing::AssertionFailure() << "the program was not started";
    }
    process_->signal(SIGTERM);
    return endsByItself(timeout);
}

::testing::AssertionResult ProgramRun::endsByItself(std::chrono::milliseconds timeout) {
    if (!process_) {
        return ::testing::AssertionFailure() << "the program was not started";
    }
    return ExitedWithZero(process_->wait(timeout));
}

std::optional<int> ProgramRun::kill() {
    if (!process_) {
        return std::nullopt;
    }
    process_->signal(SIGKILL);
    return process_->wait(std::chrono::seconds(10));
}

}  // namespace drovana::testing
