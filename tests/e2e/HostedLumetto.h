/*
 * Loads the built bundle at one fixed sample rate and block size and hands each test its own
 * instance through a test fixture, which also finds hosted parameters by identifier.
 */
#pragma once

#include "HostState.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace e2e
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

inline std::unique_ptr<host::HostedPlugin> loadLumetto()
{
    auto [plugin, error] = host::HostedPlugin::load(juce::File(LUMETTO_BUNDLE_PATH), sampleRate, blockSize);
    // EXPECT rather than ASSERT, since a fatal assertion cannot sit in a function that returns a
    // value: a failed load is recorded and null is returned, so every caller must check it.
    EXPECT_NE(plugin, nullptr) << error;
    return std::move(plugin);
}

// A fresh instance of the built bundle for every test.
class HostedLumetto : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadLumetto();
        // Fixtures deriving from this one call this SetUp first and must check HasFatalFailure
        // before using the plugin.
        ASSERT_NE(plugin, nullptr);
    }

    juce::AudioProcessorParameter& parameter(std::string_view identifier) const
    {
        auto* found = plugin->findParameter(identifier);
        // Throws rather than returning null, so callers always get a reference; the test then
        // fails on the uncaught exception.
        if (found == nullptr)
            throw std::invalid_argument("no hosted parameter " + std::string(identifier));
        return *found;
    }

    std::unique_ptr<host::HostedPlugin> plugin;
};
} // namespace e2e
