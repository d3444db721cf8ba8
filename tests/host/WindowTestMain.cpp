#include "ScreenReader.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// As in the other host test programs, this thread becomes the message thread;
// here it also shows windows, so the platform's windowing is set up first as a
// host application's is: Xlib on Linux, the density awareness on Windows.
int main (int argc, char** argv)
{
#if JUCE_WINDOWS
    sumfloor::host::declarePerMonitorDpiAwareness();
#else
    sumfloor::host::initialiseXlibLikeAnApplication();
#endif
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
