/*
 * Reads page colours and a background picture from the tag, then writes them to the document
 * rather than to the item being styled. OpenTag parses on a reused prototype and keeps a clone, so
 * the values travel in the copied fields.
 */
#include "Vexo/html/bodyelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> BodyElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new BodyElement(*this));
}

const char* const* BodyElement::TagNames() const
{
    static const char* const names[] = {"body", nullptr};
    return names;
}

void BodyElement::Open(const std::string& tag, int)
{
    background_ = HTMLDocument::ParseColor(HTMLDocument::GetAttribute(tag, "bgcolor"));
    link_ = HTMLDocument::ParseColor(HTMLDocument::GetAttribute(tag, "link"));
    activeLink_ = HTMLDocument::ParseColor(HTMLDocument::GetAttribute(tag, "alink"));
    text_ = HTMLDocument::ParseColor(HTMLDocument::GetAttribute(tag, "text"));
    backgroundImage_ = HTMLDocument::GetAttribute(tag, "background");
}

void BodyElement::Apply(HTMLItem&)
{
    // Black is 0, so only the -1 of a missing or unknown colour leaves the document's value alone.
    if (background_ >= 0)
        document_->backgroundColor = background_;
    if (link_ >= 0)
        document_->linkColor = link_;
    if (activeLink_ >= 0)
        document_->activeLinkColor = activeLink_;
    if (text_ >= 0)
        document_->textColor = text_;
    if (!backgroundImage_.empty())
        document_->backgroundImage = backgroundImage_;
    document_->visible = true;
}
