#pragma once
// A shown window of the program's class with its window context, on the
// test's own Xvfb: for tests that drive real frames and X events.
#include "platform/xsession.h"

#include "keepgldriver.h"
#include "platform/gameform.h"
#include "source/frame/rtcontext.h"

class ContextWindowTest : public XSession {
protected:
    // The window at its default size, its context initialised and current.
    void OpenContextWindow()
    {
        context = RefPtr<RTContext>::Adopt(new RTContext);
        form = RefPtr<GameForm>::Adopt(new GameForm(true, context.Get()));
        ASSERT_TRUE(form->HasEgl()) << form->EglError();
        KeepGlDriverLoaded();
        int width = 0, height = 0;
        form->GetClientSize(width, height);
        form->MakeCurrent();
        ASSERT_TRUE(context->Init(width, height, reinterpret_cast<void*>(form->Handle())));
        form->Show(true);
        Settle();
    }

    void TearDown() override
    {
        if (form)
            form->Close();
        form.Reset();
        context.Reset();
        XSession::TearDown();
    }

    RefPtr<RTContext> context;
    RefPtr<GameForm> form;
};
