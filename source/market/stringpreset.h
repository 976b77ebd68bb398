#pragma once
#include <string>

#include "source/market/basepreset.h"
#include "source/market/formattext.h"

class PresetDB;

// One entry of the string table: every text the user sees, every error
// message (an error code is the id of its message), and the words that the
// data centre and the feeds share with the program (member names, feed
// destinations, unit words), all found by id in "string.txt".
class StringPreset : public BasePreset {
public:
    static constexpr int kTypeId = 104;

    void Serialize(MarkupNode& node, bool write) override;
    int TypeId() const override { return kTypeId; }
    const char* ClassName() const override { return "StringPreset"; }
    BasePreset* CreateInstance() const override { return new StringPreset; }

    // The formatted Traditional Chinese text of the id (see FormatText), or
    // an empty text when the table holds no such id (the arguments are then
    // not looked at).
    template <class... Args>
    static std::string GetString(int id, const Args&... args)
    {
        if constexpr (sizeof...(Args) == 0) {
            return GetStringArgs(id, nullptr, 0);
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            return GetStringArgs(id, list, sizeof...(Args));
        }
    }
    // The same into out (replacing its content).
    template <class... Args>
    static void GetString(std::string& out, int id, const Args&... args)
    {
        out = GetString(id, args...);
    }
    static std::string GetStringArgs(int id, const FormatArg* args, size_t count);
    // Whether the table holds the id.
    static bool Has(int id);

    // The process-wide string table.
    static PresetDB& Table();
    static const char* FileName() { return "string.txt"; }

    std::string Text;
    std::string TextTC; // the text GetString uses
    std::string TextSC;
};
