#pragma once
#include <cstdint>
#include <string>

#include "Vexo/html/htmlelement.h"

// <body bgcolor=... link=... alink=... text=... background=...>: the page's
// colours and background picture; its characters are shown.
class BodyElement : public HTMLElement {
public:
    explicit BodyElement(HTMLDocument* document) : HTMLElement(document) {}

    std::unique_ptr<HTMLElement> Clone() const override;
    void Apply(HTMLItem& item) override;

protected:
    const char* const* TagNames() const override;
    void Open(const std::string& tag, int nameIndex) override;

private:
    int32_t background_ = -1;
    int32_t link_ = -1;
    int32_t activeLink_ = -1;
    int32_t text_ = -1;
    std::string backgroundImage_;
};
