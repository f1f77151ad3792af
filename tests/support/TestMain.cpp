#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The framework's message thread and singletons, alive for the whole test run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
