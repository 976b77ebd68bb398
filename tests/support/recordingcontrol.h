#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Vexo/ui/control.h"

// A control that records every slot the manager calls, as "name:slot args",
// into a log it may share with other controls, then does what the base
// does. Paint also fills its rectangle with its colour (when one is set) so
// pixel tests can see it. Destruction is recorded as "name:destroyed".
class RecordingControl : public Control {
public:
    using Log = std::vector<std::string>;

    RecordingControl(std::string name, std::shared_ptr<Log> log, int left = 0, int top = 0, int width = 10,
                     int height = 10)
        : name_(std::move(name)), log_(std::move(log))
    {
        Left = left;
        Top = top;
        Width = width;
        Height = height;
    }
    ~RecordingControl() override { Note("destroyed"); }

    static RefPtr<RecordingControl> Make(std::string name, std::shared_ptr<Log> log, int left = 0, int top = 0,
                                         int width = 10, int height = 10)
    {
        return RefPtr<RecordingControl>::Adopt(
            new RecordingControl(std::move(name), std::move(log), left, top, width, height));
    }

    const std::string& Name() const { return name_; }
    // Drawn by Paint over the owner-relative rectangle (0, 0, fillW, fillH);
    // the control's own size when fillW is 0.
    void SetFill(uint32_t rgba, int fillW = 0, int fillH = 0)
    {
        fill_ = rgba;
        fillW_ = fillW;
        fillH_ = fillH;
    }
    // OnStartDrag clears the dragging flag.
    bool refuseDrag = false;

    void Show() override { Note("show"); Control::Show(); }
    void Hide() override { Note("hide"); Control::Hide(); }
    void SetEnabled(bool enabled) override { Note(std::string("enabled ") + (enabled ? "1" : "0")); Control::SetEnabled(enabled); }
    void SetFocus() override { Note("setfocus"); Control::SetFocus(); }
    void Update() override { Note("update"); Control::Update(); }
    void Paint() override;
    void OnMouseMove(int x, int y) override { Note("move " + Args({x, y})); Control::OnMouseMove(x, y); }
    void OnMouseDown(int b, int x, int y) override { Note("down " + Args({b, x, y})); Control::OnMouseDown(b, x, y); }
    void OnMouseUp(int b, int x, int y, bool cancelled) override
    {
        Note("up " + Args({b, x, y, cancelled ? 1 : 0}));
        Control::OnMouseUp(b, x, y, cancelled);
    }
    void OnKeyDown(int key) override { Note("keydown " + Args({key})); Control::OnKeyDown(key); }
    void OnKeyUp(int key) override { Note("keyup " + Args({key})); Control::OnKeyUp(key); }
    void OnChar(const std::string& text) override { Note("char " + text); Control::OnChar(text); }
    void OnEnter() override { Note("enter"); Control::OnEnter(); }
    void OnExit() override { Note("exit"); Control::OnExit(); }
    void OnClick() override { Note("click"); Control::OnClick(); }
    void OnDoubleClick(int b, int x, int y) override { Note("dblclick " + Args({b, x, y})); Control::OnDoubleClick(b, x, y); }
    void OnStartDrag(int x, int y) override
    {
        Note("startdrag " + Args({x, y}));
        Control::OnStartDrag(x, y);
        if (refuseDrag)
            SetDragging(false);
    }
    void OnEndDrag(Control* target) override
    {
        auto* rec = dynamic_cast<RecordingControl*>(target);
        Note("enddrag " + (target ? (rec ? rec->Name() : std::string("?")) : std::string("null")));
        Control::OnEndDrag(target);
    }
    void OnDrag(int dx, int dy) override { Note("drag " + Args({dx, dy})); Control::OnDrag(dx, dy); }
    void OnScroll(int delta) override { Note("scroll " + Args({delta})); Control::OnScroll(delta); }
    void OnAttach() override { Note("attach"); }
    void OnReleasePress() override { Note("releasepress"); }

private:
    void Note(const std::string& what)
    {
        if (log_)
            log_->push_back(name_ + ":" + what);
    }
    static std::string Args(std::initializer_list<int> values)
    {
        std::string out;
        for (int v : values) {
            if (!out.empty())
                out += ' ';
            out += std::to_string(v);
        }
        return out;
    }

    std::string name_;
    std::shared_ptr<Log> log_;
    uint32_t fill_ = 0;
    int fillW_ = 0;
    int fillH_ = 0;
};

inline void RecordingControl::Paint()
{
    Note("paint");
    if (fill_ >> 24) {
        Canvas& canvas = GetCanvas();
        Color color;
        color.FromRGBA32(fill_);
        canvas.SetPenColor(color);
        canvas.MoveTo(0, 0);
        canvas.FillRect(fillW_ ? fillW_ : Width, fillH_ ? fillH_ : Height);
    }
    Control::Paint();
}
