/*
 * Turns the player's open and close notices into one posted event; without a current UIManager the
 * notice is dropped.
 */
#include "source/frame/videoplaydialog.h"

#include "Vexo/ui/uimanager.h"

namespace {

void PostPlayerEvent(int opened)
{
    if (UIManager* manager = UIManager::GetCurrent())
        manager->PostMessage(VideoPlayDialog::kPlayerEvent, opened, 0, nullptr);
}

} // namespace

void VideoPlayDialog::NotifyOpened() { PostPlayerEvent(1); }

void VideoPlayDialog::NotifyClosed() { PostPlayerEvent(0); }
