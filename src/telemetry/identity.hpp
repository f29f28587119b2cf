#pragma once
// Who the reports are about: the device id, the advertising id and the app's version. Telemetry
// sits below the bridge that asks the host for them, so the bridge installs a provider at start-up
// (bridge::installTelemetryIdentity); a test may install its own. Until one is installed, or for a
// part left empty, the value is "".

#include <functional>
#include <string>

struct TelemetryIdentity {
    std::function<std::string()> deviceId;
    std::function<std::string()> idfa;
    std::function<std::string()> version; // asked anew for every report: the host may update it
};

void setTelemetryIdentity(TelemetryIdentity identity);

// The installed provider's values ("" where it has none).
std::string telemetryDeviceId();
std::string telemetryIdfa();
std::string telemetryVersion();
