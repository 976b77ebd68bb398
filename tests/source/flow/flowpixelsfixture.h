#pragma once
// A flow page fixture drawn on a headless GL context at the flow pages'
// design size, with the fixed-metrics font and a texture cache for the
// layouts' pictures, its page frame hidden; Draw paints the screens and
// Pixel reads one back.
#include "support/screenpixelsfixture.h"

template <class Base>
class FlowPixelsTest : public ScreenPixelsTest<Base, 1480, 914> {
protected:
    void SetUp() override
    {
        ScreenPixelsTest<Base, 1480, 914>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        this->frame->SetVisible(false);
    }
};
