#include "engine/world/dcterrainlayer.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/texturemanager.h"
#include "engine/world/worldxml.h"

using worldxml::ReadKey;
using worldxml::ReadText;

bool DcTerrainLayer::Serialize(MarkupNode& element, bool write)
{
    if (write)
        return false;
    ReadText(element, "Name", &Name);
    ReadText(element, "Sound", &Sound);
    if (MarkupNode* child = element.FindChild("TextureFile")) {
        TextureFile = child->Value();
        Texture = nullptr;
        if (TextureManager* manager = TextureManager::Get())
            if (DcTexture* texture = manager->GetTexture(TextureFile))
                Texture = texture;  // the cache keeps its own reference
    }
    worldxml::ReadPair(element, "Scale", &ScaleU, &ScaleV);
    worldxml::ReadPair(element, "Pan", &PanU, &PanV);
    ReadKey(element, "AlphaRatio", &AlphaRatio);
    ReadKey(element, "SpecularColor", &SpecularColor);
    ReadKey(element, "SpecularPower", &SpecularPower);
    if (MarkupNode* child = element.FindChild("LightEnable")) {
        bool on = true;
        ParseValue(child->Value(), &on);
        LightEnable = on ? 1 : 0;
    }
    MarkupNode* alpha = element.FindChild("Alphamap");
    MarkupNode empty;
    Map.Serialize(alpha ? *alpha : empty, false);
    return true;
}

void DcTerrainLayer::ResetKeepingFlags()
{
    ScaleU = ScaleV = 1;
    PanU = PanV = 0;
    LightEnable = 1;
    SpecularColor = 0xFF808080u;
    SpecularPower = 0;
    Texture = nullptr;
    TextureFile.clear();
    Map.Free();
    Name.clear();
    Sound.clear();
}
