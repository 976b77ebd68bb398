/*
 * Stores typed animation keys and computes the value at a given time. Text is parsed once, in
 * SetKey; evaluation works on the stored values, and Evaluate formats the result. Traits turns
 * each value type into an array of floats and back, so one interpolation loop serves all five
 * types. Searching relies on strictly ascending key times, which SetKey maintains, and on cursor_,
 * which is reset whenever key positions shift.
 */
#include "engine/scene/trackkeys.h"

#include <climits>
#include <cmath>

#include "Vexo/base/valuetext.h"
#include "engine/scene/scenexml.h"

namespace {

// Numbers in the float text form, separated by single blanks.
std::string FormatFloats(const float* f, int n)
{
    std::string text;
    text.reserve(static_cast<size_t>(n) * 12);
    for (int i = 0; i < n; ++i) {
        if (i)
            text += ' ';
        scenexml::AppendFloat(text, f[i]);
    }
    return text;
}

}  // namespace

std::string FormatVec2(const Vec2Value& v)
{
    const float f[2] = {v.x, v.y};
    return FormatFloats(f, 2);
}

void ParseVec2(const std::string& text, Vec2Value* v)
{
    const std::string rest = ParseValue(text, &v->x);
    // The second number is optional: "3" sets x and leaves y as the caller had it.
    if (!rest.empty())
        ParseValue(rest, &v->y);
}

namespace {

// How each value type is read, written and split into float components.
template <class V>
struct Traits;

template <>
struct Traits<int> {
    static constexpr int kCount = 1;
    static int Default() { return 0; }
    static void ToFloats(const int& v, float* f) { f[0] = static_cast<float>(v); }
    static int FromFloats(const float* f)
    {
        // Truncation toward zero; values an int cannot hold are pinned.
        const float x = f[0];
        if (std::isnan(x))
            return 0;
        // 2147483520 is the largest float below 2^31. The next one up no longer fits an int, and
        // converting it would be undefined behaviour.
        if (x >= 2147483520.0f)
            return INT_MAX;
        if (x <= -2147483648.0f)
            return INT_MIN;
        return static_cast<int>(x);
    }
    static void Parse(const std::string& t, int* v) { scenexml::ParseText(t, v); }
    static std::string Format(const int& v) { return std::to_string(v); }
};

template <>
struct Traits<float> {
    static constexpr int kCount = 1;
    static float Default() { return 0.0f; }
    static void ToFloats(const float& v, float* f) { f[0] = v; }
    static float FromFloats(const float* f) { return f[0]; }
    static void Parse(const std::string& t, float* v) { scenexml::ParseText(t, v); }
    static std::string Format(const float& v) { return FormatFloats(&v, 1); }
};

template <>
struct Traits<Vec2Value> {
    static constexpr int kCount = 2;
    static Vec2Value Default() { return Vec2Value(); }
    static void ToFloats(const Vec2Value& v, float* f) { f[0] = v.x, f[1] = v.y; }
    static Vec2Value FromFloats(const float* f) { return Vec2Value{f[0], f[1]}; }
    static void Parse(const std::string& t, Vec2Value* v) { ParseVec2(t, v); }
    static std::string Format(const Vec2Value& v) { return FormatVec2(v); }
};

template <>
struct Traits<Vec3> {
    static constexpr int kCount = 3;
    static Vec3 Default() { return Vec3(0, 0, 0); }
    static void ToFloats(const Vec3& v, float* f) { f[0] = v.x, f[1] = v.y, f[2] = v.z; }
    static Vec3 FromFloats(const float* f) { return Vec3(f[0], f[1], f[2]); }
    static void Parse(const std::string& t, Vec3* v) { scenexml::ParseText(t, v); }
    static std::string Format(const Vec3& v)
    {
        const float f[3] = {v.x, v.y, v.z};
        return FormatFloats(f, 3);
    }
};

template <>
struct Traits<Vec4> {
    static constexpr int kCount = 4;
    // As a quaternion with w last this is the identity, so an empty rotation track yields no
    // rotation.
    static Vec4 Default() { return Vec4(0, 0, 0, 1); }
    static void ToFloats(const Vec4& v, float* f) { f[0] = v.x, f[1] = v.y, f[2] = v.z, f[3] = v.w; }
    static Vec4 FromFloats(const float* f) { return Vec4(f[0], f[1], f[2], f[3]); }
    static void Parse(const std::string& t, Vec4* v) { scenexml::ParseText(t, v); }
    static std::string Format(const Vec4& v)
    {
        const float f[4] = {v.x, v.y, v.z, v.w};
        return FormatFloats(f, 4);
    }
};

}  // namespace

template <class V>
std::unique_ptr<TrackKeys> KeySet<V>::Clone() const
{
    auto copy = std::make_unique<KeySet<V>>();
    copy->Lerp = Lerp;
    copy->keys_ = keys_;
    return copy;
}

// Lerp is left alone, so the mode survives and only the keys go.
template <class V>
void KeySet<V>::Clear()
{
    keys_.clear();
    cursor_ = 0;
}

template <class V>
void KeySet<V>::SetKey(float time, const std::string& text)
{
    // A key at no time would break the order every search relies on.
    if (std::isnan(time))
        return;
    // Parsing starts from the default, so a Vec2 key given as "2" becomes (2, 0) and takes nothing
    // from a key it replaces.
    V value = Traits<V>::Default();
    Traits<V>::Parse(text, &value);
    // Files list keys in time order: appending is the common case and keeps
    // long tracks linear to read.
    if (keys_.empty() || time > keys_.back().time) {
        keys_.push_back(Key{time, value});
        cursor_ = 0;
        return;
    }
    // Here time is at most the last key's time, so the loop always meets an equal or a later key
    // and returns. With keys at 0, 1 and 2, a new key at 0.5 goes in before index 1.
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].time == time) {
            // No key moves, so cursor_ stays valid.
            keys_[i].value = value;
            return;
        }
        if (keys_[i].time > time) {
            keys_.insert(keys_.begin() + static_cast<long>(i), Key{time, value});
            cursor_ = 0;
            return;
        }
    }
}

template <class V>
bool KeySet<V>::RemoveKey(float time)
{
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i].time == time) {
            keys_.erase(keys_.begin() + static_cast<long>(i));
            cursor_ = 0;
            return true;
        }
    }
    return false;
}

// Finds the pair of keys around x and blends them by the fraction u of the way between. Outside
// the keyed range it holds the first or last value instead of extrapolating. Even a lookup writes
// cursor_, which is why this is not const.
template <class V>
V KeySet<V>::EvaluateValue(float x)
{
    if (keys_.empty())
        return Traits<V>::Default();
    const size_t n = keys_.size();
    if (x >= keys_[n - 1].time)
        return keys_[n - 1].value;
    // The scan can only go forward, so an x before the remembered key starts again from the first.
    if (cursor_ >= n || x < keys_[cursor_].time)
        cursor_ = 0;
    // Stops at the first key not earlier than x. With keys at 0, 1, 2 and 3 and x = 1.5 it stops
    // at index 2, so the segment is 1 to 2 and cursor_ is stored as 1; a following x of 1.7
    // advances one step.
    while (x > keys_[cursor_].time && cursor_ + 1 < n)
        ++cursor_;
    const size_t i2 = cursor_;
    if (i2 == 0)
        return keys_[0].value;
    const size_t i1 = i2 - 1;
    cursor_ = i1;
    const Key& p1 = keys_[i1];
    const Key& p2 = keys_[i2];
    const float span = p2.time - p1.time;
    // SetKey keeps key times distinct, so the zero test is only a backstop for the division.
    const float u = span != 0 ? (x - p1.time) / span : 0.0f;
    // Returned before the conversion to floats, so a stepped int keeps its exact value.
    if (Lerp == kStep)
        return p1.value;

    constexpr int kCount = Traits<V>::kCount;
    float a[kCount], b[kCount], out[kCount];
    Traits<V>::ToFloats(p1.value, a);
    Traits<V>::ToFloats(p2.value, b);
    if (Lerp == kLinear) {
        // For int keys the blend is truncated afterwards: from 0 to 10 at u = 0.75 gives 7.5,
        // returned as 7.
        for (int c = 0; c < kCount; ++c)
            out[c] = a[c] + (b[c] - a[c]) * u;
        return Traits<V>::FromFloats(out);
    }
    // Catmull-Rom through the neighbours, repeating the end keys.
    float p0[kCount], p3[kCount];
    // Any mode other than step or linear ends up here. On the first segment p0 repeats p1, and on
    // the last p3 repeats p2, so two keys are enough.
    Traits<V>::ToFloats(keys_[i1 > 0 ? i1 - 1 : i1].value, p0);
    Traits<V>::ToFloats(keys_[i2 + 1 < n ? i2 + 1 : i2].value, p3);
    // The weights sum to 1 and reduce to p1 at u = 0 and p2 at u = 1, so the curve passes through
    // the keys. At u = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625; values 0, 10, 10, 0 then
    // give 11.25, so a spline can overshoot its keys.
    const float w0 = ((1 - 0.5f * u) * u - 0.5f) * u;
    const float w1 = (1.5f * u - 2.5f) * u * u + 1;
    const float w2 = ((2 - 1.5f * u) * u + 0.5f) * u;
    const float w3 = (0.5f * u - 0.5f) * u * u;
    for (int c = 0; c < kCount; ++c)
        out[c] = w0 * p0[c] + w1 * a[c] + w2 * b[c] + w3 * p3[c];
    return Traits<V>::FromFloats(out);
}

template <class V>
std::string KeySet<V>::Evaluate(float time)
{
    return Traits<V>::Format(EvaluateValue(time));
}

template <class V>
std::string KeySet<V>::GetKeyText(int index, float* time) const
{
    // For a bad index *time is left untouched, so the caller has to initialise it.
    if (index < 0 || static_cast<size_t>(index) >= keys_.size())
        return std::string();
    if (time)
        *time = keys_[static_cast<size_t>(index)].time;
    return Traits<V>::Format(keys_[static_cast<size_t>(index)].value);
}

// The member bodies live only in this source, and the header declares these instantiations extern.
// A further value type needs a Traits specialization, a line here and its extern counterpart, or
// its users will not link.
template class KeySet<int>;
template class KeySet<float>;
template class KeySet<Vec2Value>;
template class KeySet<Vec3>;
template class KeySet<Vec4>;
