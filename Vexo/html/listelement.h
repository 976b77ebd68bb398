#pragma once
#include <cstdint>
#include <string>

#include "Vexo/html/htmlelement.h"

// <ol> and <ul>, with style="list-style-type:...": the list whose counter
// and marker style the li items use. Either closing tag ends either list.
// The innermost open list is the document's current list once a character
// has been styled; taking any list off the open stack leaves no current
// list.
class ListElement : public HTMLElement {
public:
    enum {
        MARKER_DECIMAL = 0,
        MARKER_NONE = 1,
        MARKER_DISC = 2,
        MARKER_CIRCLE = 3,
        MARKER_SQUARE = 4,
        MARKER_UPPER_ROMAN = 5,
        MARKER_LOWER_ROMAN = 6,
        MARKER_UPPER_ALPHA = 7,
        MARKER_LOWER_ALPHA = 8,
    };

    explicit ListElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;
    void OnRemoved() override;

    // The marker of the next item, after its two leading spaces ("1.", "- ").
    std::string Marker() const;
    // Ordered lists count their items.
    void CountItem();
    int32_t MarkerStyle() const { return markerStyle_; }
    int32_t Counter() const { return counter_; }
    bool Ordered() const { return ordered_; }

    // The marker style of a list-style-type value; -1 when unknown.
    static int32_t MarkerStyleOf(const std::string& type);
    // I to C for 1 to 100; empty outside.
    static std::string Roman(int32_t n);

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
    void Close(const std::string& tag) override;

private:
    int32_t markerStyle_ = MARKER_DECIMAL;
    int32_t counter_ = 1;
    bool ordered_ = false;
};
