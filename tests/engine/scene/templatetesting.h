#pragma once
#include <string>

#include "Vexo/files/filesystem.h"
#include "engine/scene/templatelibrary.h"
#include "scenetesting.h"
#include "support/tempfolder.h"

// Template files written into a scratch folder; the registry and the
// prototypes are emptied again when the scope ends.
class TemplateScope {
public:
    TemplateScope() { Drop(); }
    ~TemplateScope()
    {
        Drop();
        FileSystem::Reset();
    }

    // A template file whose "Objects" holds the given elements.
    std::string WriteFile(const std::string& relative, const std::string& objects,
                          const std::string& imagePath = "") const
    {
        std::string text = "<?xml version='1.0'?>\n<Templates>";
        if (!imagePath.empty())
            text += "<ImagePath>" + imagePath + "</ImagePath>";
        text += "<Objects>" + objects + "</Objects></Templates>";
        return folder.Write(relative, text);
    }

    static void Drop()
    {
        while (TemplateLibrary::Count() > 0) {
            int before = TemplateLibrary::Count();
            TemplateLibrary::PurgeUnused();
            if (TemplateLibrary::Count() == before)
                break;
        }
        SetTemplateCacheLimit(0);
        SetTemplateCacheLimit(256);
    }

    TempFolder folder;
};

inline std::string DummyTemplate(const std::string& name, const std::string& extra = "")
{
    return "<Dummy><Name>" + name + "</Name>" + extra + "</Dummy>";
}
