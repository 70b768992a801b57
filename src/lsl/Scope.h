#pragma once

#include <asio/ip/address_v4.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace ondrix::lsl {

// How far streams are found: this machine, the local link (the subnet), the
// site. Each scope includes the narrower ones.
enum class Scope { Machine = 0, Link = 1, Site = 2 };

std::optional<Scope> ScopeFromIndex(int index);
std::optional<Scope> ScopeFromName(std::string_view name);
std::string_view ScopeName(Scope scope);

// Where a resolve sends its queries (with the discovery port) and the
// multicast time-to-live it sends them with; the protocol's IPv4 addresses.
struct ScopeTargets {
    std::vector<asio::ip::address_v4> addresses;
    int ttl = 0;
};
ScopeTargets TargetsOf(Scope scope);

// The multicast groups an outlet of `scope` joins to hear the queries sent
// to them (broadcast and all-hosts queries need no membership).
std::vector<asio::ip::address_v4> GroupsOf(Scope scope);

}  // namespace ondrix::lsl
