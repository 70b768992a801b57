/*
 * Checks each of the three scopes against one table. For every scope it checks the target
 * addresses and time-to-live its queries use, the groups an outlet joins, and the round trip
 * between the scope, its name and its integer index. It then checks that names and indices outside
 * the table are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsl/Scope.h"

namespace ondrix::lsl {
namespace {

// Turns the addresses into dotted text so a vector compares directly against the literal table and
// a mismatch prints readably.
std::vector<std::string> Texts(const std::vector<asio::ip::address_v4>& addresses) {
    std::vector<std::string> out;
    for (const auto& address : addresses) out.push_back(address.to_string());
    return out;
}

// Each scope adds its addresses to the narrower ones, with the time-to-live
// that keeps its queries within it; outlets join only the true groups.
TEST(Scope, TargetsWidenScopeByScope) {
    const struct {
        Scope scope;
        const char* name;
        std::vector<std::string> targets;
        int ttl;
        std::vector<std::string> groups;
    } cases[] = {
        {Scope::Machine, "machine", {"127.0.0.1"}, 0, {}},
        {Scope::Link,
         "link",
         {"127.0.0.1", "255.255.255.255", "224.0.0.1", "224.0.0.183"},
         1,
         {"224.0.0.183"}},
        {Scope::Site,
         "site",
         {"127.0.0.1", "255.255.255.255", "224.0.0.1", "224.0.0.183", "239.255.172.215"},
         24,
         {"224.0.0.183", "239.255.172.215"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(TargetsOf(c.scope).addresses), c.targets);
        EXPECT_EQ(TargetsOf(c.scope).ttl, c.ttl);
        EXPECT_EQ(Texts(GroupsOf(c.scope)), c.groups);
        EXPECT_EQ(ScopeName(c.scope), c.name);
        EXPECT_EQ(ScopeFromName(c.name), c.scope);
        // The index accepted for each scope is the enum's own integer value, so the cast must
        // round-trip.
        EXPECT_EQ(ScopeFromIndex(static_cast<int>(c.scope)), c.scope);
    }
    // Name lookup is exact: wrong case, a trailing blank, an unknown word and the empty string all
    // fail.
    for (const char* name : {"", "Machine", "global", "link "}) {
        EXPECT_FALSE(ScopeFromName(name)) << name;
    }
    for (const int index : {-1, 3, 1000}) EXPECT_FALSE(ScopeFromIndex(index)) << index;
}

}  // namespace
}  // namespace ondrix::lsl
