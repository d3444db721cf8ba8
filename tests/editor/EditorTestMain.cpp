#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The editor tests run on this thread, which the GUI initialiser makes the
// message thread. Nothing here opens a window, so no display is needed.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
