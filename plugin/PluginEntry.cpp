#include "TelemetryAbi.h"
#include "TelemetryPlugin.h"

namespace {

constinit drovana::plugin::TelemetryPlugin thePlugin;

// Lets a tool tell this file and its version from its bytes alone.
[[gnu::used]] constexpr char kVersionMarker[] =
    "drovana-telemetry-version: " DROVANA_PLUGIN_VERSION;

}  // namespace

extern "C" {

drovana::plugin::abi::Result scs_telemetry_init(std::uint32_t version, const void* params) {
    return thePlugin.init(version, params);
}

void scs_telemetry_shutdown() {
    thePlugin.shutdown();
}
}
