// The audio path's building blocks stand on the framework's audio and DSP
// modules alone. This unit includes every header under dsp/ and meter/ and
// nothing else, so a header there that brings in the plug-in host layer or a
// GUI module, directly or through another header, stops the build here.

#include "dsp/CrossoverCascade.h"
#include "dsp/Lanes.h"
#include "dsp/SmoothedValueCompat.h"
#include "meter/WidthMeter.h"

#if defined(JUCE_AUDIO_PROCESSORS_H_INCLUDED) || defined(JUCE_GRAPHICS_H_INCLUDED) || defined(JUCE_GUI_BASICS_H_INCLUDED)
 #error "a header under source/dsp or source/meter includes juce_audio_processors, juce_graphics or juce_gui_basics"
#endif
