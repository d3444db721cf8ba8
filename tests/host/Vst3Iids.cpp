// The interface IDs of the VST3 interfaces the raw host tests use, defined once
// for the program (the SDK's headers define them where INIT_CLASS_IID is set).

#define INIT_CLASS_IID

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
