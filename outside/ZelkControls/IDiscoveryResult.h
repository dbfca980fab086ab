// One device the discovery control found (the object of its event 4). The
// texts are as the device sent them; the host cleans what it keeps.
#pragma once

#include <QString>

class IDiscoveryResult {
public:
    virtual ~IDiscoveryResult() = default;
    virtual QString ProductName() const = 0;
    virtual QString MacAddress() const = 0;  // "00:1A:2B:3C:4D:5E"
    virtual QString IpAddress() const = 0;   // dotted
    virtual QString Info1() const = 0;
    virtual QString Info2() const = 0;
    virtual int Port() const = 0;
};
