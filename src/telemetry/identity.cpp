#include "telemetry/identity.hpp"

namespace {

TelemetryIdentity& installed() {
    static TelemetryIdentity identity;
    return identity;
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
