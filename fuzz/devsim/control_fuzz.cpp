// A client's byte stream into one control connection of the device, in
// chunks whose size the first input byte picks. The second byte picks the
// device (busy, a session limit, silent) and whether a correct LOGIN in one
// of the five modes goes first, so the requests behind it are reached too.
// What the device sends must always be whole, well-formed frames.
#include "tools/devsim/ControlCodec.h"
#include "tools/devsim/ControlPeer.h"
#include "tools/devsim/ControlReader.h"
#include "tools/devsim/Options.h"
#include "tools/devsim/SessionTable.h"
#include "tools/devsim/SetupPages.h"
#include "tools/devsim/Trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

devsim::Nonce Filled(std::uint8_t v) {
    devsim::Nonce n{};
    n.fill(v);
    return n;
}

devsim::Bytes Login(int mode) {
    const devsim::Nonce client = Filled(0xC1);
    const std::string account = "admin";
    const devsim::Proof proof = devsim::ControlCodec::LoginProof(
        "pw", 1, static_cast<std::uint8_t>(mode), Filled(0xD0), client, account);
    devsim::Bytes payload = {1, static_cast<std::uint8_t>(mode), 0, 0};
    payload.insert(payload.end(), client.begin(), client.end());
    payload.insert(payload.end(), proof.begin(), proof.end());
    payload.push_back(static_cast<std::uint8_t>(account.size()));
    payload.insert(payload.end(), account.begin(), account.end());
    return devsim::ControlCodec::Frame(devsim::ctl::kLogin, 1, payload);
}

// Every frame the device queued is whole and valid.
void CheckOutput(const devsim::Bytes& out) {
    devsim::ControlReader reader;
    reader.Append(out.data(), out.size());
    devsim::ControlFrame frame;
    std::string reason;
    devsim::ControlReader::Status status;
    while ((status = reader.Next(&frame, &reason)) == devsim::ControlReader::Status::Frame) {
        if (devsim::ControlCodec::Name(frame.type) == nullptr ||
            devsim::ControlCodec::IsClientType(frame.type)) {
            std::abort();
        }
    }
    if (status == devsim::ControlReader::Status::Error || reader.Buffered() != 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t chunk = data[0] + 1u;
    const std::uint8_t setup = data[1];
    data += 2;
    size -= 2;

    devsim::ControlOptions options;
    options.accounts = {{"admin", "pw", 1}, {"guest", "", 2}};
    options.busy = (setup & 0x08) != 0;
    options.maxSessions = (setup & 0x10) != 0 ? 0 : 255;
    options.silent = (setup & 0x20) != 0;
    options.recFirst = devsim::ControlTime(2024, 3, 1, 8, 0, 0);
    options.recLast = devsim::ControlTime(2024, 3, 1, 12, 0, 0);
    devsim::SetupPages pages;
    pages.Put(4, devsim::Bytes(334, 0x44));
    devsim::SessionTable sessions(true);
    devsim::Trace trace;  // not opened: lines go nowhere
    devsim::ControlContext context{options, pages, sessions, trace, 4};
    devsim::ControlPeer peer(context, 1, 0x7F000001, Filled(0xD0), 0);

    std::int64_t now = 0;
    const int mode = setup & 0x07;
    if (mode >= 1 && mode <= 5) {
        const devsim::Bytes login = Login(mode);
        peer.OnBytes(login.data(), login.size(), now);
    }
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        peer.OnBytes(data + at, n, now);
        now += 40;
        peer.Tick(now);
        CheckOutput(peer.Output());
        peer.Output().clear();
        if (peer.Closing()) {
            break;
        }
    }
    if (sessions.Count() > 1 || (peer.LoggedIn() && sessions.Count() != 1)) {
        std::abort();
    }
    return 0;
}
