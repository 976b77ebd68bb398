#pragma once
#include <string>

// A command record: animation event keys, the scene's event queue and the
// application's effect events all carry it.
struct PxEvent {
    float Time = 0;    // seconds; only animation event keys use it
    std::string Name;  // the command word
    std::string Data;  // the command's arguments as one text
};
