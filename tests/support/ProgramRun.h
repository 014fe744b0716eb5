#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace drovana::testing {

// The drovana program of this build tree.
std::string BuiltProgram();

// The real program in a fresh data folder (its current directory; the single-instance guard
// belongs to it, so each run allows one copy), with a private runtime folder, a home of its own
// and the silent audio driver.
class ProgramRun {
public:
    explicit ProgramRun(std::string display, std::vector<std::string> command = {BuiltProgram()});
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun();

    const std::string& folder() const { return data_.path(); }
    std::string file(std::string_view name) const { return data_.file(name); }
    const std::string& home() const { return home_.path(); }
    const Environment& environment() const { return environment_; }
    // Sets (or, with an empty value, unsets) a variable for the starts that follow.
    void setVariable(const std::string& name, const std::string& value);

    // Starts the program (a copy that ran before must have ended); its process.
    ChildProcess& start(ChildProcess::Options options = {});
    // Another copy in the same folder and runtime folder, beside the first.
    std::unique_ptr<ChildProcess> startAnother() const;
    // The started process; nullptr before the first start.
    ChildProcess* process() { return process_.get(); }
    bool running() { return process_ && process_->running(); }

    // SIGTERM, as the desktop session sends at its end; the program must end with 0.
    ::testing::AssertionResult end(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // The program ends without a signal from the test (a click closed it); it must end with 0.
    ::testing::AssertionResult endsByItself(
        std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // SIGKILL; the wait status.
    std::optional<int> kill();

private:
    std::unique_ptr<ChildProcess> launch(ChildProcess::Options options) const;

    std::vector<std::string> command_;
    TempDir data_;
    TempDir home_;
    TempDir runtime_;
    Environment environment_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace drovana::testing
