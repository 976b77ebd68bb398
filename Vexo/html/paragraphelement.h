#pragma once
#include <cstdint>

#include "Vexo/html/htmlelement.h"

// <p align=... style="text-align:...">: starts a new line when the current
// one holds anything, and aligns the lines of its text.
class ParagraphElement : public HTMLElement {
public:
    explicit ParagraphElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

    int32_t Align() const { return align_; }

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;
    void Close(const std::string& tag) override;

private:
    int32_t align_ = 0;
};
