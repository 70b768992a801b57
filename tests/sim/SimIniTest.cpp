#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/SimLibrary.h"

namespace ondrix {
namespace {

// The simulator reads its settings file once, when it is loaded, so this
// program has one test: it names the file before anything loads the library.
TEST(SimIniTest, SettingsFileNamedByTheEnvironmentSetsTheDefaults) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() /
                                      ("ondrix-sim-" + std::to_string(getpid()) + ".ini");
    {
        std::ofstream out(ini);
        out << "; simulator settings\n"
               "[Other]\n"
               "Mode=0\n"
               "[simulator]\n"
               "  mode = 20\n"
               "Battery=1\n"
               "CMS=1\n"
               "TriggerBits=0x0002\n"
               "GateBits=0\n"
               "NoSuchKey=3\n"  // reported and skipped
               "Stall=maybe\n"
               "PointerLagWords=7\n"
               "[After]\n"
               "Battery=0\n";
    }
    setenv("ONDRIX_SIM_CONFIG", ini.c_str(), 1);
    test::SimLibrary& sim = test::SimLibrary::Instance();
    std::filesystem::remove(ini);

    // Mode 20 is Mk2 with speed bits 4, plus CMS and battery; input 1 pulses at frame 0.
    EXPECT_EQ(sim.Word(1, 0), ((0x44u | 0x08 | 0x20) << 25) | (2u << 8));
    EXPECT_EQ(sim.Word(0, 0), 0xFFFFFF00u);

    // The pointer lags by 7 words and the stall was not taken.
    const int handle = sim.openDriverAsync();
    std::vector<uint32_t> ring(0x400000);
    unsigned char start[64] = {0xFF};
    sim.stepMode(1);
    sim.readMultipleSweeps(handle, ring.data(), 0x1000000);
    sim.usbWrite(handle, start);
    sim.step(2);
    unsigned bytes = 0;
    sim.readPointer(handle, &bytes);
    EXPECT_EQ(bytes, (2u * 282 - 7) * 4);
    sim.closeDriverAsync(handle);
}

}  // namespace
}  // namespace ondrix
