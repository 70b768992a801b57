#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "LslPeer.h"
#include "lsl/LslClock.h"
#include "lsl/Outlet.h"

namespace ondrix::lsl {
namespace {

using test::LslPeer;

class OutletPeer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto missing = LslPeer::Missing()) GTEST_SKIP() << *missing;
        dir_ = std::filesystem::temp_directory_path() /
               ("ondrix-lsl-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A name no other run on the machine uses.
    std::string Name(const std::string& what) const {
        return "ondrix-test-" + what + "-" + std::to_string(getpid());
    }

    std::filesystem::path dir_;
};

TEST_F(OutletPeer, ListAndInfoSeeTheStream) {
    StreamInfo info;
    info.name = Name("list");
    info.type = "EEG";
    info.channelCount = 3;
    info.nominalRate = 250;
    info.sourceId = "ondrix-test";
    info.desc = "<channels><channel><label>C3</label></channel></channels>";
    std::string error;
    const auto outlet = Outlet::Open(info, {}, error);
    ASSERT_TRUE(outlet) << error;

    LslPeer list({"list", "--wait", "2"}, 20, dir_ / "list.txt");
    ASSERT_TRUE(list.Started());
    EXPECT_EQ(list.Wait(), 0);
    std::cout << list.Output();
    EXPECT_NE(list.Output().find(outlet->Info().uid), std::string::npos) << list.Output();

    LslPeer infoPeer({"info", "--name", info.name, "--timeout", "10"}, 20, dir_ / "info.txt");
    EXPECT_EQ(infoPeer.Wait(), 0);
    std::cout << infoPeer.Output();
    EXPECT_NE(infoPeer.Output().find(outlet->Info().uid), std::string::npos);
}

}  // namespace
}  // namespace ondrix::lsl
