#pragma once
#include <memory>
#include <string>

class HTMLDocument;
struct HTMLItem;

// The base of the element families of the HTML subset (one class per tag
// family: font, a, br, b/strong, ...). The document keeps one prototype of
// each; a tag is offered to them in turn, and the first that recognises it
// runs its opening (or, for "/name", its closing) action. A container is
// then cloned onto the document's stack of open elements, and every open
// element adds its style to each character item while it stays open.
class HTMLElement {
public:
    explicit HTMLElement(HTMLDocument* document) : document_(document) {}
    virtual ~HTMLElement() = default;

    // True when the tag names this element's family; the opening or
    // closing action has then run.
    virtual bool Parse(const std::string& tag);
    // A new element of the same class with the same fields.
    virtual std::unique_ptr<HTMLElement> Clone() const = 0;
    // Adds the element's style to a character item.
    virtual void Apply(HTMLItem& item) { (void)item; }
    // Elements that are not containers never stand on the open stack.
    virtual bool IsContainer() const { return true; }
    // The document took the element off the open stack.
    virtual void OnRemoved() {}

protected:
    HTMLElement(const HTMLElement&) = default;
    HTMLElement& operator=(const HTMLElement&) = delete;

    // The family's tag names, ending with null.
    virtual const char* const* TagNames() const = 0;
    // nameIndex: which of TagNames matched.
    virtual void Open(const std::string& tag, int nameIndex)
    {
        (void)tag;
        (void)nameIndex;
    }
    virtual void Close(const std::string& tag) { (void)tag; }

    HTMLDocument* document_ = nullptr;
};
