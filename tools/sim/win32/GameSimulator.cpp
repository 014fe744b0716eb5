/*
 * Builds the simulated game's side of the link from two shared mappings and two named events, then
 * runs a thread that collects the lines handed over. Telemetry goes out through a callback that
 * copies a whole block from the state into its mapping; lines come in when "ready" is signalled
 * and pass from the message mapping to the state. Shutdown stops the state first, then wakes and
 * joins the thread.
 */
#include "GameSimulator.h"

#include <array>
#include <cstring>

#include "SimObjects.h"

namespace drovana::sim {

struct GameSimulator::Objects {
    std::unique_ptr<CreatedMapping> telemetry;
    std::unique_ptr<CreatedMapping> messages;
    UniqueHandle ready;
    UniqueHandle complete;
    UniqueHandle stop = UniqueHandle(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
};

std::unique_ptr<GameSimulator> GameSimulator::Create(const GameLinkNames& names, bool replace,
                                                     std::string& error, LineHandler onLine) {
    auto objects = std::make_unique<Objects>();
    objects->telemetry = CreatedMapping::Create(names.telemetry, kTelemetryBytes, replace, error);
    if (objects->telemetry) {
        objects->messages = CreatedMapping::Create(names.messages, kMessageBytes, replace, error);
    }
    if (objects->messages) {
        objects->ready = CreateAutoResetEvent(names.ready, replace, error);
    }
    // "complete" comes last: its existence tells that lines are taken.
    if (objects->ready) {
        objects->complete = CreateAutoResetEvent(names.complete, replace, error);
    }
    // Each step above needs the one before, so this single check covers all four objects. If the
    // messages mapping fails, both events are skipped, `error` keeps that reason, and the
    // telemetry mapping is released on return.
    if (!objects->complete) {
        return nullptr;
    }
    return std::make_unique<GameSimulator>(std::move(objects), std::move(onLine));
}

GameSimulator::GameSimulator(std::unique_ptr<Objects> objects, LineHandler onLine)
    : objects_(std::move(objects)),
      state_(
          [this](const std::byte* block) {
              std::memcpy(objects_->telemetry->data(), block, kTelemetryBytes);
          },
          std::move(onLine)),
      lineThread_([this] { takeLines(); }) {}

GameSimulator::~GameSimulator() {
    state_.stop();
    ::SetEvent(objects_->stop.get());
    lineThread_.join();
}

void GameSimulator::takeLines() {
    const std::array<HANDLE, 2> waitFor = {objects_->stop.get(), objects_->ready.get()};
    while (::WaitForMultipleObjects(2, waitFor.data(), FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        state_.addLine(ReadGameLine(objects_->messages->data()));
    }
}

}  // namespace drovana::sim
