#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace ondrix::test {

// `port` on this machine's loopback; `host` another loopback address (such
// as 127.0.0.2, standing in for another host) when given.
inline sockaddr_in LoopbackAddress(uint16_t port, uint32_t host = INADDR_LOOPBACK) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(host);
    return at;
}

}  // namespace ondrix::test
