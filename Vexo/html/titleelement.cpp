#include "Vexo/html/titleelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> TitleElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new TitleElement(*this));
}

const char* const* TitleElement::TagNames() const
{
    static const char* const names[] = {"title", nullptr};
    return names;
}

namespace {

// A title is a caption. Nested title elements each add every character, so
// a hostile page could otherwise make it grow with the square of its size.
constexpr size_t kMaxTitleBytes = 4096;

}  // namespace

void TitleElement::Apply(HTMLItem& item)
{
    if (document_->title.size() < kMaxTitleBytes)
        document_->title += item.text;
    item.fontSize = 0;
}
