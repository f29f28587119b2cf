#include "telemetry/identity.hpp"

#include "platform/base/context.hpp"
namespace {

TelemetryIdentity& installed() {
    return pf::Context::value<TelemetryIdentity>(pf::Context::Stage::game);
}

std::string ask(const std::function<std::string()>& part) {
    return part ? part() : std::string();
}

} // namespace

void setTelemetryIdentity(TelemetryIdentity identity) {
    installed() = std::move(identity);
}

std::string telemetryDeviceId() {
    return ask(installed().deviceId);
}
std::string telemetryIdfa() {
    return ask(installed().idfa);
}
std::string telemetryVersion() {
    return ask(installed().version);
}
