#pragma once
#include "Vexo/ui/ui.h"

#include <string>
#include <utility>

// A dialog a screen keeps as its child, made on first use: created, opened
// inactive (layout loaded, hidden) and listed among the owner's children.
// Later uses answer the same screen while the owner still lists it. With a
// class name the screen is made through the class registry (a dialog that
// registers itself when it arrives); without one, as a new T.
template <class T>
class ChildUISlot {
public:
    ChildUISlot() = default;
    explicit ChildUISlot(std::string className) : className_(std::move(className)) {}

    // The child, or null when it cannot be made or does not open.
    T* Get(UI& owner)
    {
        // Compared by address only: a child the owner no longer lists may be gone.
        if (ui_ && owner.GetChildren().Contains(ui_))
            return ui_;
        ui_ = nullptr;
        T* made = Make();
        if (!made)
            return nullptr;
        if (!made->Open(false))
            return nullptr;  // it closed itself; its manager deletes it
        owner.GetChildren().Add(made);
        ui_ = made;
        return ui_;
    }
    // The child made earlier, without making one.
    T* Peek(const UI& owner) const { return ui_ && owner.GetChildren().Contains(ui_) ? ui_ : nullptr; }

private:
    T* Make()
    {
        if (className_.empty())
            return MakeNew(static_cast<T*>(nullptr));
        std::unique_ptr<UI> ui = UI::CreateByName(className_);
        T* typed = dynamic_cast<T*>(ui.get());
        if (typed)
            ui.release();
        return typed;
    }
    template <class U>
    static auto MakeNew(U*) -> decltype(new U)
    {
        return new U;
    }
    static T* MakeNew(...) { return nullptr; }

    std::string className_;
    T* ui_ = nullptr;
};
