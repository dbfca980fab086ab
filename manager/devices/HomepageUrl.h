// The address of a device's web page. The address comes from the device (or
// its relay), so it is taken only when it is a dotted IPv4 address; the URL
// is built as a QUrl and handed to the desktop, never to a shell.
#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

// Four decimal numbers 0-255 joined by dots, nothing else.
bool IsDottedIPv4(const QString& address);

// "http://<address>" when the web port is 80, or 15 with the flag 0;
// otherwise "http://<address>:<port>". Nothing for an address that is not
// dotted IPv4 or a port of 0.
std::optional<QUrl> HomepageUrl(const QString& address, std::uint16_t webPort,
                                std::uint8_t webFlag);
