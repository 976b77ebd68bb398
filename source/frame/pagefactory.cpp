/*
 * Keeps one map from class name to maker and makes pages from it, with a placeholder as the
 * fallback.
 */
#include "source/frame/pagefactory.h"

#include "source/frame/placeholderpageui.h"

#include <map>

namespace {

std::map<std::string, PageFactory::Maker>& Makers()
{
    // Built on first use, so a Register call made during static initialization finds it ready.
    static std::map<std::string, PageFactory::Maker> makers;
    return makers;
}

} // namespace

void PageFactory::Register(const std::string& className, Maker maker)
{
    if (maker)
        Makers()[className] = std::move(maker);
    else
        Makers().erase(className);
}

bool PageFactory::IsRegistered(const std::string& className) { return Makers().count(className) != 0; }

std::vector<std::string> PageFactory::RegisteredNames()
{
    std::vector<std::string> names;
    for (const auto& maker : Makers())
        names.push_back(maker.first);
    return names;
}

CustomUI* PageFactory::Create(const std::string& className, const Args& args)
{
    // A maker that answers null also ends at the placeholder, which is given the argument but not
    // the host.
    auto found = Makers().find(className);
    if (found != Makers().end())
        if (CustomUI* page = found->second(args))
            return page;
    return new PlaceholderPageUI(className, args.argument);
}

CustomUI* PageFactory::Create(const std::string& className) { return Create(className, Args()); }
