/*
 * Converts scopes to and from their index and name, and lists where a query of each scope is sent.
 * TargetsOf builds that list cumulatively, so each wider scope repeats the narrower scope's
 * addresses and raises the TTL. GroupsOf filters the same list down to the multicast groups an
 * outlet joins.
 */
#include "lsl/Scope.h"

namespace ondrix::lsl {

namespace {

using asio::ip::make_address_v4;

// Indexed by the enum's value, so its order must stay Machine, Link, Site.
constexpr std::string_view kNames[] = {"machine", "link", "site"};

}  // namespace

std::optional<Scope> ScopeFromIndex(int index) {
    if (index < 0 || index > 2) return std::nullopt;
    return static_cast<Scope>(index);
}

std::optional<Scope> ScopeFromName(std::string_view name) {
    for (int i = 0; i < 3; ++i) {
        if (name == kNames[i]) return static_cast<Scope>(i);
    }
    return std::nullopt;
}

std::string_view ScopeName(Scope scope) {
    return kNames[static_cast<int>(scope)];
}

ScopeTargets TargetsOf(Scope scope) {
    ScopeTargets targets;
    targets.addresses.push_back(asio::ip::address_v4::loopback());
    if (scope == Scope::Machine) return targets;
    targets.addresses.push_back(asio::ip::address_v4::broadcast());
    targets.addresses.push_back(make_address_v4("224.0.0.1"));
    targets.addresses.push_back(make_address_v4("224.0.0.183"));
    // TTL 1 keeps link-scope queries from being routed past the local subnet; Site raises it to 24
    // below.
    targets.ttl = 1;
    if (scope == Scope::Link) return targets;
    targets.addresses.push_back(make_address_v4("239.255.172.215"));
    targets.ttl = 24;
    return targets;
}

std::vector<asio::ip::address_v4> GroupsOf(Scope scope) {
    std::vector<asio::ip::address_v4> groups;
    for (const auto& address : TargetsOf(scope).addresses) {
        // All-hosts is skipped because, like broadcast, it is heard without joining.
        if (address.is_multicast() && address != make_address_v4("224.0.0.1")) {
            groups.push_back(address);
        }
    }
    return groups;
}

}  // namespace ondrix::lsl
