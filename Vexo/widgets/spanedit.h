#pragma once
#include <cstdint>
#include <vector>

#include "Vexo/widgets/edit.h"

// An edit whose text can hold spans: runs of bytes that editing treats as
// one unit. The caret never rests inside a span: Backspace and Delete
// remove a span whole, Left and Right jump over it, and clicks snap to its
// edges. Layout projects create this class for type 11; without spans it
// behaves exactly as an Edit.
//
//     edit->SetText("to @Ann now");
//     edit->AddSpan(7, 3, 6);             // "@Ann" is one unit
//
// Span offsets follow every edit made by typing, keys and the clipboard; a
// span whose bytes an edit touches is dropped (its text is no longer the
// unit it stood for). SetText leaves spans alone: an owner that replaces
// the text manages its spans itself. Enter drops every span.
class SpanEdit : public Edit {
public:
    // A run of Text: the owner's identifier and the offsets of its first and
    // last byte.
    struct TextSpan {
        int32_t id = 0;
        int32_t first = 0;
        int32_t last = 0;
    };

    SpanEdit();

    // Makes room for a span over [first, last]: spans at or after first move
    // right by its length, then it is appended. The caller inserts its text.
    // False, and nothing changes, when first is negative or last < first.
    bool AddSpan(int32_t id, int32_t first, int32_t last);
    // The offsets of the first span with that id; false and (-1, -1) when none.
    bool FindSpan(int32_t id, int32_t& first, int32_t& last) const;
    const std::vector<TextSpan>& GetSpans() const { return spans_; }
    void ClearSpans() { spans_.clear(); }

    // Overridable slots.
    void OnKeyDown(int key) override;
    void OnMouseDown(int button, int x, int y) override;
    void OnMouseMove(int x, int y) override;
    // The release may place the caret again; it too lands on a span's edge.
    void OnMouseUp(int button, int x, int y, bool cancelled) override;

protected:
    ~SpanEdit() override;

    void OnTextEdited(int at, int removed, int inserted) override;

private:
    // Index of the first span holding the caret strictly inside, or -1.
    int SpanAroundCaret() const;
    // Sends the key to the Edit until done() holds, the key changes nothing
    // or limit keys were sent.
    template <class Done>
    void RepeatKey(int key, int limit, Done done);

    std::vector<TextSpan> spans_;
};
