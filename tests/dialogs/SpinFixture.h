#pragma once
// Shared set-up of the spin edit tests: beeps are counted instead of
// sounded, and the decimal separator is restored after each test.

#include "platform/system/Beep.h"
#include "text/FormatSettings.h"

#include <gtest/gtest.h>

namespace dialogstest {

class BeepCounting : public testing::Test {
protected:
    void SetUp() override
    {
        FSavedSeparator = FormatSettings().DecimalSeparator;
        sld::SetBeepHook([this] { ++Beeps; });
    }
    void TearDown() override
    {
        sld::SetBeepHook({});
        FormatSettings().DecimalSeparator = FSavedSeparator;
    }

    int Beeps = 0;

private:
    char16_t FSavedSeparator = u'.';
};

} // namespace dialogstest
