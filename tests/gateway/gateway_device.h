// devsim started with its gateway role on a free port, for the gateway
// tests, and the events of a monitor control as a test sees them.
#pragma once

#include "livewnd/devsim_process.h"

#include "outside/ZelkControls/CZelkMonitor.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gatewaytest {

class GatewayDevice {
public:
    // Tries free ports until devsim starts.
    bool Start(std::vector<std::string> options) {
        std::mt19937 rng(std::random_device{}());
        // Below the ephemeral range, and away from the stream tests' bases.
        std::uniform_int_distribution<int> pick(33, 999);
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int port = pick(rng) * 20 + 17;
            std::vector<std::string> all = {"--gateway-port", std::to_string(port)};
            all.insert(all.end(), options.begin(), options.end());
            auto process = std::make_unique<streamtest::DevsimProcess>();
            if (process->Start(all)) {
                m_process = std::move(process);
                m_port = port;
                return true;
            }
        }
        return false;
    }
    int Port() const { return m_port; }
    streamtest::DevsimProcess& Process() { return *m_process; }
    int CountTrace(const std::string& part) const { return m_process->CountTrace(part); }

private:
    std::unique_ptr<streamtest::DevsimProcess> m_process;
    int m_port = 0;
};

struct SeenFrame {
    std::int32_t length = 0;
    std::int32_t value = 0;
    std::int32_t draw = 0;
    std::vector<std::uint8_t> data;
};

// Records what a monitor control reports; a hook runs after each state.
class EventLog : public IZelkMonitorEvents {
public:
    void OnState(long state, long detail) override {
        states.push_back(state);
        details.push_back(detail);
        if (onState) {
            onState(state);
        }
    }
    void OnFrame(IFrameInfo* info, const std::uint8_t* data) override {
        SeenFrame f;
        info->ReadPlace(IFrameInfo::kPlaceLength, &f.length);
        info->ReadPlace(IFrameInfo::kPlaceValue, &f.value);
        info->ReadPlace(IFrameInfo::kPlaceDrawFlag, &f.draw);
        f.data.assign(data, data + f.length);
        frames.push_back(std::move(f));
    }
    std::vector<long> states;
    std::vector<long> details;
    std::vector<SeenFrame> frames;
    std::function<void(long)> onState;
};

}  // namespace gatewaytest
