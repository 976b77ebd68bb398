/*
 * Form callbacks are handed on to the window's context, with the application core's resize, update
 * or shutdown run just before the context sees the same event. The screenshot trail comes last in
 * a frame, because it needs the finished picture.
 */
#include "source/shell/mainwindowsink.h"

#include "platform/windowevent.h"
#include "source/frame/rtcontext.h"
#include "source/shell/app.h"
#include "source/shell/screenshottrail.h"

MainWindowSink::MainWindowSink(RTContext* context) : context_(context) {}

void MainWindowSink::OnMakeCurrent(GameForm& form) { context_->OnMakeCurrent(form); }

void MainWindowSink::OnWindowEvent(GameForm& form, const WindowEvent& event)
{
    // A size with a zero side skips the core, while the context still gets the event.
    if (event.type == WindowEvent::Type::Size && event.width > 0 && event.height > 0)
        App::Resize(event.width, event.height);
    context_->OnWindowEvent(form, event);
}

void MainWindowSink::OnFrame(GameForm& form)
{
    App::Update();
    context_->OnFrame(form);
    // The trail reads the picture just drawn: none was drawn, none to read.
    if (trail_ && context_->DrewLastFrame())
        trail_->AfterFrame(context_.Get());
}

bool MainWindowSink::FrameDrawn() { return context_->DrewLastFrame(); }

void MainWindowSink::OnPictureLost(GameForm&) { context_->RequestFrame(); }

void MainWindowSink::OnClosing(GameForm& form)
{
    App::Shutdown();
    context_->OnClosing(form);
}
