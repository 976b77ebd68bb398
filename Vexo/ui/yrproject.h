#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Vexo/ui/yrobject.h"

class ByteSink;
class ByteSource;
class Control;
class ControlManager;
class MarkupNode;

// A screen's layout: the flat list of design objects, each with its widget,
// loaded from a layout project file (binary or XML). The project owns the
// objects; it attaches their widgets to the control manager and detaches
// them, and moves, stacks and fades them as a group. Screens find their
// widgets by name (FindObject, then YRObject::GetControl).
//
// Loading appends to what the project holds and never attaches. A load that
// fails (file missing or unreadable, wrong magic or version, a record cut
// short or corrupt) returns false and leaves the project, the desktop and the
// cursor as they were; GetLoadReport says why. An object whose type has no
// widget is skipped and a property the widget does not register (or of
// another kind) is dropped; the load goes on and the report counts them.
//
// Main thread only; attaching and detaching hold the control manager's lock.
class YRProject {
public:
    explicit YRProject(ControlManager* manager);
    // The same manager and origin, opacity 1, every object copied in order.
    YRProject(const YRProject& other);
    YRProject& operator=(const YRProject&) = delete;

    ControlManager* GetControlManager() const { return manager_; }

    // Appends; the project owns the object. Null is ignored.
    void AddObject(std::unique_ptr<YRObject> object);
    // Takes the first entry that is this object out of the list, keeping the
    // order of the rest, and hands it back (null when it is not listed).
    std::unique_ptr<YRObject> RemoveObject(YRObject* object);
    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    // Null when the index is negative or not below the count.
    YRObject* GetObject(int index) const;
    // The first object of exactly that name, or null.
    YRObject* FindObject(const std::string& name) const;
    YRObject* FindObjectByControl(const Control* control) const;
    // The widget of the named object as T, or null.
    template <class T>
    T* FindControl(const std::string& name) const
    {
        const YRObject* object = FindObject(name);
        return object ? object->GetControlAs<T>() : nullptr;
    }

    void GetOrigin(int32_t& x, int32_t& y) const
    {
        x = originX_;
        y = originY_;
    }
    // Moves every widget (and its direct children) so that the group's origin
    // lands at (x, y).
    void MoveTo(int32_t x, int32_t y);
    void MoveBy(int32_t dx, int32_t dy) { MoveTo(originX_ + dx, originY_ + dy); }
    // Origin (0, 0) without moving anything.
    void ResetOrigin() { originX_ = originY_ = 0; }
    // The objects' widgets to the front (back), keeping their relative order.
    void BringToFront();
    void SendToBack();
    float GetOpacity() const { return opacity_; }
    // Stores it and gives every widget's canvas that opacity.
    void SetOpacity(float alpha);

    struct LoadReport {
        // Objects whose type has no widget in this build (or none at all).
        int skippedObjects = 0;
        // Properties the widgets do not register, or of another kind.
        int droppedProperties = 0;
        // Why the load failed; empty after a load that succeeded.
        std::string error;
    };
    const LoadReport& GetLoadReport() const { return report_; }

    // The same loads and saves in memory: the bytes of a binary file, and the
    // document tree of the XML form. Paths are taken against the current
    // folder.
    bool LoadBinaryData(const void* data, size_t size);
    bool LoadBinaryFrom(ByteSource& in);
    bool LoadTree(MarkupNode& root);
    void SaveBinaryTo(ByteSink& out);
    void SaveTree(MarkupNode& root);

    // Overridable slots.
    virtual ~YRProject();
    // Deletes every object, origin (0, 0), opacity 1.
    virtual void Clear();
    // Every object's widget into (out of) the control manager, in object
    // order, under the manager's lock.
    virtual void AttachControls();
    virtual void DetachControls();
    // restore: every object with an "Enabled" property takes that value;
    // otherwise every widget is disabled.
    virtual void EnableAll(bool restore);
    virtual bool LoadBinary(const std::string& path);
    virtual bool SaveBinary(const std::string& path);
    virtual bool LoadXml(const std::string& path);
    // bom starts the text with the UTF-8 byte-order mark.
    virtual bool SaveXml(const std::string& path, bool bom);

private:
    // Calls fn for every object's widget, in object order.
    template <class Fn>
    void ForEachControl(Fn fn) const
    {
        for (const auto& object : objects_) {
            if (Control* control = object->GetControl())
                fn(*control);
        }
    }
    bool Fail(std::string error);
    // Objects whose widget the control manager lists, back to front.
    std::vector<YRObject*> ObjectsBackToFront() const;
    // The manager's desktop or cursor, wrapped in a design object.
    std::unique_ptr<YRObject> WrapScreenControl(bool cursor);
    // Applies what a record put into the wrapper and shows the control; a
    // desktop with a glyph image loses its fill.
    static void ApplyScreenControl(YRObject& wrapper, bool cursor);
    // The wrapper when that control's glyph has an image, else null.
    std::unique_ptr<YRObject> ScreenControlToSave(bool cursor);

    std::vector<std::unique_ptr<YRObject>> objects_;
    ControlManager* manager_ = nullptr;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    float opacity_ = 1.0f;
    LoadReport report_;
};
