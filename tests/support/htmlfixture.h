#pragma once
// Shared pieces of the HTML tests: documents parsed on the recording display
// with the fixed-metrics font (8 x 16 pixels per byte; the size estimate of
// a 12-point run is 10 pixels per byte and 15 high).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlitem.h"
#include "Vexo/html/htmlline.h"
#include "widgetfixture.h"

class HTMLTest : public WidgetTest {
protected:
    // A new document of the page width, parsed.
    std::unique_ptr<HTMLDocument> Parse(const std::string& markup, int pageWidth = 800, int pageHeight = 0)
    {
        auto doc = std::make_unique<HTMLDocument>();
        doc->pageWidth = pageWidth;
        doc->pageHeight = pageHeight;
        doc->Parse(markup);
        return doc;
    }

    // The text runs' texts, in order (image and form items left out).
    static std::vector<std::string> Texts(HTMLDocument& doc)
    {
        std::vector<std::string> out;
        for (HTMLItem* item : doc.GetItems()) {
            if (item->kind == HTMLItem::ITEM_TEXT)
                out.push_back(item->text);
        }
        return out;
    }

    // Each line's text runs joined, lines without items left out.
    static std::vector<std::string> Lines(const HTMLDocument& doc)
    {
        std::vector<std::string> out;
        for (const auto& line : doc.GetLines()) {
            if (line->items.empty())
                continue;
            std::string text;
            for (const HTMLItem& item : line->items)
                text += item.text;
            out.push_back(text);
        }
        return out;
    }

    // The first text run whose text is text, or null.
    static HTMLItem* Run(HTMLDocument& doc, const std::string& text)
    {
        for (HTMLItem* item : doc.GetItems()) {
            if (item->kind == HTMLItem::ITEM_TEXT && item->text == text)
                return item;
        }
        return nullptr;
    }
};

// A fixture with its own texture cache made current, for pages with
// pictures.
template <class Base>
class WithTextureCache : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        TextureCache::SetCurrent(&cache);
    }
    void TearDown() override
    {
        TextureCache::SetCurrent(nullptr);
        cache.Clear(true);
        Base::TearDown();
    }

    TextureCache cache;
};
