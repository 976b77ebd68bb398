#pragma once
#include <functional>
#include <string>
#include <vector>

class CustomUI;

// Makes the frames' pages by class name. A page class registers its maker
// when it is built into the program; a class with no maker yet gets a
// placeholder page that shows the class name, so the frames, their
// navigation and their buttons work before every page exists.
//
// Main thread only (the screens it makes belong to the current manager).
class PageFactory {
public:
    // host: the frame that owns the page (null for the main frame's pages);
    // argument: the class's constructor argument (a mode, a panel switch).
    struct Args {
        CustomUI* host = nullptr;
        int argument = 0;
    };
    using Maker = std::function<CustomUI*(const Args& args)>;

    PageFactory() = delete;

    // A later maker of the same class replaces the earlier one; an empty one
    // removes it.
    static void Register(const std::string& className, Maker maker);
    static bool IsRegistered(const std::string& className);
    // Every class registered, in name order.
    static std::vector<std::string> RegisteredNames();
    // A new page (not opened): the registered class, else a placeholder.
    static CustomUI* Create(const std::string& className, const Args& args);
    static CustomUI* Create(const std::string& className);
};
