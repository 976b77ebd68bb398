/*
 * Starts a paragraph on a line of its own and keeps its text aligned. Open works out the alignment
 * once and stores it; Apply sets it again for each styled item, so lines begun later in the
 * paragraph get it too.
 */
#include "Vexo/html/paragraphelement.h"

#include "Vexo/html/htmldocument.h"

std::unique_ptr<HTMLElement> ParagraphElement::Clone() const
{
    return std::unique_ptr<HTMLElement>(new ParagraphElement(*this));
}

const char* const* ParagraphElement::TagNames() const
{
    static const char* const names[] = {"p", nullptr};
    return names;
}

void ParagraphElement::Open(const std::string& tag, int)
{
    const std::string align = HTMLDocument::GetAttribute(tag, "align");
    align_ = align == "center" ? HTMLLine::ALIGN_CENTER : align == "right" ? HTMLLine::ALIGN_RIGHT : HTMLLine::ALIGN_LEFT;
    const HTMLLine* last = document_->LastLine();
    // An empty last line is reused, which avoids a blank line between one paragraph's end and the
    // next one's start.
    if (last && !last->items.empty())
        document_->NewLine(0, false);
    const std::string style = HTMLDocument::GetAttribute(tag, "style");
    if (!style.empty()) {
        const std::string textAlign = HTMLDocument::GetStyleValue(style, "text-align");
        // The style wins over the attribute: align="center" with text-align:right ends up right.
        if (textAlign == "right")
            align_ = HTMLLine::ALIGN_RIGHT;
        else if (textAlign == "center")
            align_ = HTMLLine::ALIGN_CENTER;
    }
    // This comes after the possible NewLine, so the previous line keeps its own alignment.
    document_->SetLineAlign(align_);
}

void ParagraphElement::Close(const std::string&)
{
    document_->NewLine(0, false);
}

void ParagraphElement::Apply(HTMLItem&)
{
    document_->SetLineAlign(align_);
}
