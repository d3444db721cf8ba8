#include "ScreenReader.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// As in the other host test programs, this thread becomes the message thread;
// here it also shows windows, so Xlib is set up first as a host application's is.
int main (int argc, char** argv)
{
    sumfloor::host::initialiseXlibLikeAnApplication();
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
