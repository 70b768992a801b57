/*
 * Exercises DynamicLibrary against the system math library and a missing path. Symbols resolve
 * only while a library is open, and a failed open leaves an error message and no handle.
 * ExecutableFolder must name the folder holding this test binary.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DynamicLibrary.h"

namespace ondrix {
namespace {

TEST(DynamicLibraryTest, FindsPresentSymbolsAndNotMissingOnes) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Open("libm.so.6")) << library.Error();
    EXPECT_TRUE(library.IsOpen());
    EXPECT_NE(library.Symbol("cos"), nullptr);
    EXPECT_EQ(library.Symbol("NO_SUCH_ENTRY_POINT"), nullptr);
    library.Close();
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Symbol("cos"), nullptr);
}

TEST(DynamicLibraryTest, MissingLibraryFailsWithAnError) {
    DynamicLibrary library;
    EXPECT_FALSE(library.Open("/nonexistent/Labview_DLL.so"));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.Error().empty());
    EXPECT_EQ(library.Symbol("OPEN_DRIVER_ASYNC"), nullptr);
}

TEST(DynamicLibraryTest, ExecutableFolderHoldsThisProgram) {
    const std::string folder = DynamicLibrary::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Assumes the binary is named DynamicLibraryTest and the folder ends in a slash so names
    // append directly.
    EXPECT_TRUE(std::filesystem::exists(folder + "DynamicLibraryTest"));
}

}  // namespace
}  // namespace ondrix
