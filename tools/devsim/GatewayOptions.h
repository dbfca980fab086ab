// The command line of the gateway role: its port, accounts, fixture and
// faults. Parsed apart from the other roles' options; Options hands each
// option it does not know to ParseGatewayOption first.
#pragma once

#include <string>
#include <vector>

namespace devsim {

struct GatewayAccount {
    std::string id;
    std::string password;
};

struct GatewayOptions {
    int port = 0;  // 0: no gateway role
    std::vector<GatewayAccount> accounts;
    std::string fixture;   // empty: testsrc-360x243.mjpeg beside the program
    int nodrawEvery = 0;   // every Nth frame says "do not draw"
    int garbageEvery = 0;  // every Nth frame carries a broken picture
    int idleMs = 10000;    // a connection silent this long is ended
};

// Takes arg (with its value) when it is a gateway option: *known is set and
// false comes back with a message on a bad value.
bool ParseGatewayOption(const std::string& arg, const std::string& value, GatewayOptions* options,
                        bool* known, std::string* error);

// The fixture to serve: the option's, else the default beside the program,
// else the one in the source tree.
std::string GatewayFixturePath(const GatewayOptions& options);

}  // namespace devsim
