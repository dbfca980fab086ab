// Device calls that write each call down as one line of text, and a server
// object per model, for the PTZ, camera menu and talk tests.
#pragma once

#include "outside/Servoc/CInfoServer.h"
#include "viewer/ptz/IDeviceCalls.h"

#include <QElapsedTimer>

#include <cstdio>
#include <string>
#include <vector>

// Puts each device call on record as text that starts with the server's name, so a test can
// compare a whole sequence of calls with a list of strings. Numbers are printed as they arrive,
// which leaves any channel arithmetic of the caller visible. Audio calls go to a second list as
// well, with their bytes and time, because the text line keeps just the length and the format. The
// model lookup passes through to the server's own conversion and leaves no line.
class RecordingDeviceCalls final : public IDeviceCalls {
public:
    struct AudioCall {
        int length;
        bool raw;
        std::vector<std::uint8_t> bytes;
        qint64 atMs;
    };

    std::uint16_t String2Model(const CInfoServer& server) override { return server.String2Model(); }
    void MovePTZCmd(CInfoServer& server, const std::uint8_t* block) override {
        // Exactly 12 bytes are read, so block must point at that many at least.
        lines.push_back(Who(server) + " PTZ " + Hex(block, 12));
    }
    void SendCamCtrl(CInfoServer& server, bool on, std::uint16_t channel, std::uint8_t b1,
                     std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) override {
        char text[64];
        std::snprintf(text, sizeof text, " CAM %d %u %u %u %u %u", on ? 1 : 0, channel, b1, b2, b3,
                      b4);
        lines.push_back(Who(server) + text);
    }
    void SendOSDCtrl(CInfoServer& server, std::uint8_t channel, std::uint8_t c1,
                     std::uint8_t c2) override {
        char text[48];
        std::snprintf(text, sizeof text, " OSD %u %u %u", channel, c1, c2);
        lines.push_back(Who(server) + text);
    }
    void SetAudioCmd(CInfoServer& server, std::uint16_t command) override {
        lines.push_back(Who(server) + " AUDIO_CMD " + std::to_string(command));
    }
    void SendAudioIn(CInfoServer& server, bool send, int length, const std::uint8_t* data,
                     bool raw) override {
        // The clock starts with the first audio call, so atMs counts from that call and not from
        // the start of the test.
        if (!clock.isValid()) {
            clock.start();
        }
        // The bytes are copied, so the caller may reuse its buffer after the call.
        audio.push_back(
            {length, raw, std::vector<std::uint8_t>(data, data + length), clock.elapsed()});
        lines.push_back(Who(server) + " AUDIO_IN " + std::to_string(send ? 1 : 0) + " " +
                        std::to_string(length) + (raw ? " raw" : " adpcm"));
    }

    static std::string Hex(const std::uint8_t* p, std::size_t n) {
        static const char* digits = "0123456789abcdef";
        std::string s;
        for (std::size_t i = 0; i < n; ++i) {
            // The high four bits come first: 0x1b gives "1b".
            s += digits[p[i] >> 4];
            s += digits[p[i] & 15];
        }
        return s;
    }

    std::vector<std::string> lines;
    std::vector<AudioCall> audio;
    QElapsedTimer clock;

private:
    static std::string Who(const CInfoServer& server) { return server.m_strName.toStdString(); }
};

// A server record with a name and a model, never connected.
inline void SetUpServer(CInfoServer& server, const char* name, const char* model) {
    server.m_strName = QString::fromLatin1(name);
    server.m_strModel = QString::fromLatin1(model);
}
