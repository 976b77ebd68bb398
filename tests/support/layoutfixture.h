#pragma once
// Shared pieces of the layout tests: a widget that registers one property of
// every kind, a writer for binary project bytes, and a fixture with a
// control manager, a texture cache and the probe widget registered.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Vexo/display/texturecache.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlmanager.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/widgetfactory.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/ui/yrtypename.h"
#include "tempfolder.h"

// A widget with one property of each kind after the base's.
class ProbeWidget : public Control {
public:
    ProbeWidget() { ++Alive(); }
    static int& Alive()
    {
        static int alive = 0;
        return alive;
    }
    static RefPtr<Control> Make(bool forCopy)
    {
        auto* w = new ProbeWidget;
        w->madeForCopy = forCopy;
        return RefPtr<Control>::Adopt(w);
    }

    void ApplyProperties(YRObject& object, const std::string& prefix) override
    {
        Control::ApplyProperties(object, prefix);
        object.GetValue(prefix + "Scale", Scale);
        object.GetValue(prefix + "Caption", Caption);
        object.GetValue(prefix + "Lines", Lines);
        object.GetEnumIndex(prefix + "Mode", Mode);
        object.GetValue(prefix + "Tint", Tint);
        object.GetValue(prefix + "Font", Font);
        object.GetValue(prefix + "Glyph", Picture);
        object.GetValue(prefix + "SoundName", SoundName);
        ++applied;
    }
    void RegisterProperties(YRObject& object, const std::string& prefix) override
    {
        Control::RegisterProperties(object, prefix);
        object.AddProperty(Property(prefix + "Scale", Scale));
        object.AddProperty(Property(prefix + "Caption", Caption));
        object.AddProperty(Property(prefix + "Lines", Lines));
        object.AddProperty(Property(prefix + "Mode", PropertyEnum({"MODE_A", "MODE_B", "MODE_C"}, Mode)));
        object.AddProperty(Property(prefix + "Tint", Tint));
        object.AddProperty(Property(prefix + "Font", Font));
        object.AddProperty(Property(prefix + "Glyph", Picture));
        object.AddProperty(Property(prefix + "SoundName", SoundName, PROP_FILE));
    }

    float Scale = 1.5f;
    std::string Caption = "probe";
    StringList Lines;
    int32_t Mode = 1;
    Color Tint{0.0f, 0.0f, 1.0f, 1.0f};
    TextStyle Font;
    Glyph Picture;
    std::string SoundName;
    int applied = 0;
    bool madeForCopy = false;

protected:
    ~ProbeWidget() override { --Alive(); }
};

// "name=text" of every property, after refreshing the list from the widget.
inline std::vector<std::string> PropertyTexts(YRObject* object)
{
    object->RebuildProperties();
    std::vector<std::string> texts;
    for (const Property& p : object->Properties())
        texts.push_back(p.GetName() + "=" + p.GetText());
    return texts;
}

// Little-endian project bytes, written the way the file format lays them out.
// Takes a widget type out of the factory for one test, as if its class did
// not exist, and puts it back afterwards.
class WithoutWidgetType {
public:
    explicit WithoutWidgetType(int type) : type_(type), saved_(WidgetFactory::Register(type, nullptr)) {}
    ~WithoutWidgetType() { WidgetFactory::Register(type_, saved_); }
    WithoutWidgetType(const WithoutWidgetType&) = delete;
    WithoutWidgetType& operator=(const WithoutWidgetType&) = delete;

private:
    int type_;
    WidgetFactory::Creator saved_;
};

class LayoutBytes {
public:
    LayoutBytes& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_ += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    LayoutBytes& Float(float f)
    {
        int32_t v = 0;
        std::memcpy(&v, &f, 4);
        return Int(v);
    }
    LayoutBytes& Str(const std::string& s)
    {
        bytes_ += s;
        bytes_ += '\0';
        return *this;
    }
    LayoutBytes& Header(int32_t count, int32_t version = 1)
    {
        return Str("YR Builder Project File").Int(version).Int(count);
    }
    // An object entry and its record header, M properties to follow.
    LayoutBytes& Object(const std::string& name, int32_t type, int32_t propertyCount)
    {
        return Str(name).Int(type).Str(name).Int(type).Int(propertyCount);
    }
    LayoutBytes& Raw(const std::string& s)
    {
        bytes_ += s;
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The probe widget stands in for the Picture type (12), which has no widget
// class of its own yet.
constexpr int kProbeType = YRTypeName::kPicture;

class LayoutFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = WidgetFactory::Register(kProbeType, &ProbeWidget::Make);
        TextureCache::SetCurrent(&cache_);
    }
    void TearDown() override
    {
        WidgetFactory::Register(kProbeType, previous_);
        TextureCache::SetCurrent(nullptr);
    }

    static ProbeWidget* Probe(const YRObject* object)
    {
        return object ? object->GetControlAs<ProbeWidget>() : nullptr;
    }
    // Copies a picture of the fixtures into the temporary folder.
    std::string CopyPicture(const std::string& name, const std::string& relative)
    {
        const std::string source = std::string(MORV_SOURCE_DIR) + "/tests/Vexo/display/fixtures/pictures/" + name;
        return folder_.Write(relative, TempFolder::Read(source));
    }

    ControlManager manager_;
    TextureCache cache_;
    TempFolder folder_;
    WidgetFactory::Creator previous_ = nullptr;
};
