#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The host tests run on this thread, which the GUI initialiser makes the message
// thread, as a host's main thread is: the VST3 hosting layer expects state,
// preparation and editor calls there.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
