// Web pages open through a child process started without a shell; ended
// children are collected; a missing opener is logged and changes nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "system/SystemLog.h"
#include "platform/UrlOpener.h"

namespace {

namespace fs = std::filesystem;

// Waits (up to 10 s) until the opener has collected every child.
bool allReaped(platform::UrlOpener& opener) {
    for (int i = 0; i < 1000 && opener.running() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opener.reap();
    }
    return opener.running() == 0;
}

TEST(UrlOpenerTest, AddressReachesTheOpenerAsOneArgumentUninterpreted) {
    // `touch` stands in for the browser opener: it makes a file whose name
    // is exactly the address it was given.
    const fs::path folder = fs::temp_directory_path() / ("zorvex-url-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string address = (folder / "page;$(rm -rf x) `id` & more").string();
    platform::UrlOpener opener("touch");
    ASSERT_TRUE(opener.open(address));
    EXPECT_TRUE(allReaped(opener));
    EXPECT_TRUE(fs::exists(address));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

TEST(UrlOpenerTest, MissingOpenerIsLoggedAndStartsNothing) {
    std::string logged;
    platform::ScopedSystemLogSink sink([&logged](const std::string& line) { logged += line; });
    platform::UrlOpener opener("zorvex-no-such-opener");
    EXPECT_FALSE(opener.open("https://example.org/"));
    EXPECT_EQ(opener.running(), 0u);
    EXPECT_NE(logged.find("zorvex-no-such-opener"), std::string::npos) << logged;
}

} // namespace
