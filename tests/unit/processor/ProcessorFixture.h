#pragma once

#include "Processor.h"

#include <gtest/gtest.h>

// A processor as a host would have it: created, prepared, with helpers that read and write
// parameters by their string identifiers in their own (plain) units.
class ProcessorFixture : public ::testing::Test
{
protected:
    ProcessorFixture() { processor.prepareToPlay(48000.0, 512); }

    float plain(const char* id) const { return processor.parameters.getRawParameterValue(id)->load(); }

    void setPlain(const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    juce::MemoryBlock state()
    {
        juce::MemoryBlock block;
        processor.getStateInformation(block);
        return block;
    }

    bool load(const juce::MemoryBlock& block, bool isPreset = false)
    {
        return processor.loadState(block.getData(), static_cast<int>(block.getSize()), isPreset);
    }

    Processor processor;
};
