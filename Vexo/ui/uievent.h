#pragma once
#include "Vexo/base/refcountable.h"

#include <cstdint>
#include <string>

class UI;

// One application event for the screens: posted from any thread with
// UIManager::PostMessage, or sent at once on the main thread with
// UIManager::SendEvent, and received by UI::OnEvent. Ids and their meaning
// belong to the application.
//
// An event owns whatever it carries beyond the two numbers: a text travels as
// its own copy and an object as a reference, so nothing it points to can be
// freed before it is delivered. `data` is a plain number (a handle, an index,
// an address the receiver knows is alive), never something to free.
struct UIEvent {
    UIEvent() = default;
    UIEvent(int id_, int value_, intptr_t data_, UI* target_) : id(id_), value(value_), data(data_), target(target_) {}

    int id = 0;
    // For completions, an error code.
    int value = 0;
    intptr_t data = 0;
    // The screen the event is meant for, or null for whoever takes it.
    UI* target = nullptr;
    // Owned payloads.
    std::string text;
    RefPtr<RefCountable> object;
};
