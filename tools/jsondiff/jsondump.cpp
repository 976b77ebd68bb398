// Reads generated and mutated JSON texts and prints every outcome exactly
// (result, stop position, each node's name, value and comment with their
// lengths), so two builds of the reader can be compared byte for byte.
// Also prints what copies and moves of each tree hold.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// The state depends on nothing but the seed, and unsigned arithmetic wraps at 32 bits, so one seed
// yields the same texts in each build being compared.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very short cycles, so the lowest eight are
        // dropped; results stay below 2^24.
        return state_ >> 8;
    }
    // A bound of 0 gives 0 without advancing the state.
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }

private:
    uint32_t state_;
};

// Raw source text, pasted in as it stands: strings carry their own quotes and escapes, and bare
// words are there as invalid JSON.
const char* const kAtoms[] = {"0", "-1.5", "1234567.89", "12345678901234567890", "true", "null", "false",
                              "\"\"", "\"a\"", "\"short\"", "\"exactly15chars!\"", "\"sixteen chars!!!\"",
                              "\"a somewhat longer text value here\"", "\"\\u0041\\u00e9\\ud83d\\ude00\"",
                              "\"x\\u0000y\"", "\"esc\\\"aped\\n\"", "\"台積電\"", "\"\\uDC80\"", "word",
                              "  spaced  ", "\"\\\\\"", "7"};
// Object adds just the surrounding quotes, so a quote inside a key must already be escaped here.
const char* const kKeys[] = {"a", "Data", "k", "Status", "", "名稱", "a\\\"b", "long key name beyond sso"};

void Value(Lcg& rng, std::string& out, int depth);

void Object(Lcg& rng, std::string& out, int depth)
{
    out += '{';
    const uint32_t n = rng.Below(6);
    for (uint32_t i = 0; i < n; ++i) {
        // One separator in eight is a space, which leaves the object malformed even before Mutate.
        if (i) out += rng.Below(8) ? "," : " ";
        out += '"';
        out += kKeys[rng.Below(sizeof kKeys / sizeof *kKeys)];
        out += "\":";
        Value(rng, out, depth + 1);
    }
    out += '}';
}

void Array(Lcg& rng, std::string& out, int depth)
{
    out += '[';
    const uint32_t n = rng.Below(7);
    for (uint32_t i = 0; i < n; ++i) {
        if (i) out += ",";
        Value(rng, out, depth + 1);
    }
    out += ']';
}

void Value(Lcg& rng, std::string& out, int depth)
{
    // Beyond depth 5 the draw can only be 0, an atom, which ends the recursion; above that, 0, 3
    // and 4 of the five outcomes are atoms.
    const uint32_t k = rng.Below(depth > 5 ? 1 : 5);
    if (k == 1) return Object(rng, out, depth);
    if (k == 2) return Array(rng, out, depth);
    out += kAtoms[rng.Below(sizeof kAtoms / sizeof *kAtoms)];
}

void Mutate(Lcg& rng, std::string& text)
{
    static const char kBytes[] = "{}[]\",:\\ u0a\x80\xe4\xff";
    const uint32_t edits = 1 + rng.Below(4);
    // A cut at position 0 empties the text, and the edits must then stop because no valid index
    // remains.
    for (uint32_t e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng.Below(static_cast<uint32_t>(text.size()));
        switch (rng.Below(4)) {
        case 0: text.erase(at, 1 + rng.Below(3)); break;
        // The - 1 keeps the array's terminating NUL out of the draw.
        case 1: text.insert(at, 1, kBytes[rng.Below(sizeof kBytes - 1)]); break;
        case 2: text[at] = kBytes[rng.Below(sizeof kBytes - 1)]; break;
        default: text.resize(at); break;
        }
    }
}

void Print(const std::string& s, std::string& out)
{
    // The byte count keeps fields unambiguous when they hold colons, parentheses or NULs.
    out += std::to_string(s.size());
    out += ':';
    out += s;
}

// Parents come before children: a childless node k with value 7 and no comment gives (1:k1:70:).
void Dump(const MarkupNode& node, std::string& out)
{
    out += '(';
    Print(node.Name(), out);
    Print(node.Value(), out);
    Print(node.Comment(), out);
    for (size_t i = 0; i < node.ChildCount(); ++i) Dump(node.ChildAt(i), out);
    out += ')';
}

}  // namespace

int main(int argc, char** argv)
{
    const uint32_t seed = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 1;
    const int count = argc > 2 ? std::atoi(argv[2]) : 20000;
    Lcg rng(seed);
    for (int i = 0; i < count; ++i) {
        std::string text;
        if (rng.Below(2))
            Object(rng, text, 0);
        else
            Array(rng, text, 0);
        if (rng.Below(2)) Mutate(rng, text);
        std::string out;
        MarkupNode root;
        size_t pos = 0;
        const bool ok = JsonDocument(&root).Parse(text, &pos);
        out += ok ? "ok " : "no ";
        out += std::to_string(pos);
        out += ' ';
        // Dumped after a failed parse too, so whatever the reader left in the tree is compared as
        // well.
        Dump(root, out);
        // A copy, a move out of the tree and a written form hold the same.
        const MarkupNode copy = root;
        std::string again;
        Dump(copy, again);
        // The result and position hold no parenthesis, so the first one starts the dump of root.
        if (again != out.substr(out.find('('))) out += " COPY-DIFFERS";
        if (root.ChildCount()) {
            MarkupNode moved = std::move(root.ChildAt(0));
            out += " moved";
            Dump(moved, out);
        }
        std::string written;
        // Written from the copy, as root may have lost its first child to the move.
        JsonDocument(const_cast<MarkupNode*>(&copy)).Write(written);
        out += " w";
        Print(written, out);
        // Written by size because the texts can contain NUL bytes.
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
