// The small value types of the Servoc interface, with the names the programs
// use for them.
#pragma once

#include "platform/async_socket.h"

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;

// A control socket as the programs see it: the id that WM_SERVER_SOCKET
// carries in wParam (never reused, 0 for none).
using SOCKET = platform::SocketId;

// A program's tree item handle; Servoc only stores it.
using HTREEITEM = void*;
