// The processor's editor factory: every window the host opens gets a new editor.

#include "SumfloorEditor.h"

juce::AudioProcessorEditor* SumfloorProcessor::createEditor() { return new SumfloorEditor (*this); }
bool SumfloorProcessor::hasEditor() const { return true; }
