#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/vec3.h"
#include "Vexo/base/vec4.h"

// Two floats, the value of a Vec2 track (a texture offset, a size).
struct Vec2Value {
    float x = 0;
    float y = 0;
};

// The keys of one animation track: (time, value) pairs in ascending time,
// at most one per time, evaluated step, linear or Catmull-Rom. Values enter
// and leave as their text form, which is what the owner's property reader
// takes. Evaluation remembers where the last segment started, so steadily
// increasing times cost O(1); a jump back restarts at the first key.
class TrackKeys {
public:
    enum LerpMode { kStep = 0, kLinear = 1, kSpline = 2 };

    virtual ~TrackKeys() = default;
    // Same kind, same mode, copied keys, cursor on the first key.
    virtual std::unique_ptr<TrackKeys> Clone() const = 0;
    virtual void Clear() = 0;
    // Parses text and inserts the key; an equal time replaces the value.
    virtual void SetKey(float time, const std::string& text) = 0;
    // The first key at exactly that time; false when none.
    virtual bool RemoveKey(float time) = 0;
    virtual std::string Evaluate(float time) = 0;
    // Key index's value text and time; empty text for an index out of range.
    virtual std::string GetKeyText(int index, float* time) const = 0;
    virtual int GetKeyCount() const = 0;
    // 0 when there are no keys.
    virtual float GetLastKeyTime() const = 0;

    int Lerp = kLinear;
};

// One key set per value type; the value type decides parsing, formatting
// and how components are interpolated.
template <class V>
class KeySet : public TrackKeys {
public:
    std::unique_ptr<TrackKeys> Clone() const override;
    void Clear() override;
    void SetKey(float time, const std::string& text) override;
    bool RemoveKey(float time) override;
    std::string Evaluate(float time) override;
    std::string GetKeyText(int index, float* time) const override;
    int GetKeyCount() const override { return static_cast<int>(keys_.size()); }
    float GetLastKeyTime() const override { return keys_.empty() ? 0.0f : keys_.back().time; }

    // The value itself, for callers that do not need the text.
    V EvaluateValue(float time);

private:
    struct Key {
        float time;
        V value;
    };
    std::vector<Key> keys_;
    size_t cursor_ = 0;
};

using IntKeys = KeySet<int>;
using FloatKeys = KeySet<float>;
using Vec2Keys = KeySet<Vec2Value>;
using Vec3Keys = KeySet<Vec3>;
using QuatKeys = KeySet<Vec4>;

extern template class KeySet<int>;
extern template class KeySet<float>;
extern template class KeySet<Vec2Value>;
extern template class KeySet<Vec3>;
extern template class KeySet<Vec4>;

// The two-number text form: "x y", parsed over what v holds.
std::string FormatVec2(const Vec2Value& v);
void ParseVec2(const std::string& text, Vec2Value* v);
