#include "audio/SumfloorProcessor.h"

#include <gtest/gtest.h>

TEST (Smoke, ProcessorConstructs)
{
    SumfloorProcessor processor;
    EXPECT_EQ (processor.getName(), "Sumfloor");
    EXPECT_EQ (processor.getParameters().size(), 4);
}
