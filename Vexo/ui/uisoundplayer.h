#pragma once

// Plays the short sounds of dialog buttons for a UI manager that has one
// installed (UIManager::SetSoundPlayer). Codes: 2 Ok, 3 Cancel, 4 Yes, 5 No.
class UISoundPlayer {
public:
    virtual ~UISoundPlayer() = default;
    virtual void Play(int soundCode) = 0;
};
