/*
 * Keeps records in a map ordered by id, with a second index by key text, and reads and writes them
 * as tab-separated lines. On loading, the type cell of a row picks a prototype that creates the
 * record, and the other cells reach it through Serialize as children named after the columns.
 * Prototypes must therefore be registered, and the header parsed, before the rows. The id map
 * holds the references; the key index and the returned pointers are plain. Methods call each other
 * with lock_ held, so the lock has to admit the same thread again.
 */
#include "source/market/presetdb.h"

#include "Vexo/base/textutil.h"
#include "Vexo/base/utf8cut.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "source/frame/atomicfile.h"
#include "source/market/presetcell.h"

#include <limits>

namespace {

// Counted in bytes. ParseHeader ends the header at a name longer than this, and FitHeaderNames
// shortens names to the same limit before writing, so the two must share one value.
constexpr size_t kMaxColumnName = 255;

// Shortens every name of the header line (the text up to its first LF, or
// the CR LF the table writes; a name may hold a CR of its own) that is
// longer than kMaxColumnName bytes to at most that many, ending on a whole
// UTF-8 character.
void FitHeaderNames(std::string& text)
{
    size_t headerEnd = text.find('\n');
    if (headerEnd == std::string::npos)
        headerEnd = text.size();
    else if (headerEnd > 0 && text[headerEnd - 1] == '\r')
        --headerEnd;
    std::string header;
    size_t pos = 0;
    // Running up to and including headerEnd keeps an empty last name: "a\t" comes out as "a\t",
    // not "a".
    while (pos <= headerEnd) {
        size_t tab = text.find('\t', pos);
        // A tab found beyond the header belongs to a row, so the last name stops at headerEnd.
        if (tab == std::string::npos || tab > headerEnd)
            tab = headerEnd;
        if (pos > 0)
            header += '\t';
        header += CutAtCharacter(text.substr(pos, tab - pos), kMaxColumnName);
        pos = tab + 1;
    }
    text.replace(0, headerEnd, header);
}

// Children of the node by name, without moving its search cursor.
MarkupNode* FindChildNamed(MarkupNode& node, std::string_view name)
{
    for (MarkupNode& child : node.Children())
        if (child.Name() == name)
            return &child;
    return nullptr;
}

} // namespace

PresetDB::PresetDB() = default;

// Clear runs first so that records still held elsewhere lose their owner pointer before this table
// is gone.
PresetDB::~PresetDB()
{
    Clear();
    prototypesByType_.clear();
}

// The table takes over the caller's reference. A second prototype with the same type id replaces
// the first.
void PresetDB::RegisterPrototype(BasePreset* prototype)
{
    if (!prototype)
        return;
    CS_Lock::Guard guard(lock_);
    prototypesByType_[prototype->TypeId()] = RefPtr<BasePreset>::Adopt(prototype);
}

void PresetDB::SetKeyColumn(int column)
{
    CS_Lock::Guard guard(lock_);
    keyColumn_ = column;
}

int PresetDB::KeyColumn() const
{
    CS_Lock::Guard guard(lock_);
    return keyColumn_;
}

// Gives null for a type without a prototype. The new instance comes with a reference that the
// caller must adopt, as ParseRow does.
BasePreset* PresetDB::CreateByType(int typeId) const
{
    CS_Lock::Guard guard(lock_);
    auto it = prototypesByType_.find(typeId);
    if (it == prototypesByType_.end())
        return nullptr;
    return it->second->CreateInstance();
}

// Finds the first free id at or above the wished one, or above nextId_ when the wish is negative.
// With 5, 6 and 8 taken, a wish for 5 gives 7 and sets nextId_ to 8; the next negative wish then
// passes over 8 and gives 9.
bool PresetDB::AssignId(int32_t wished, int32_t& id)
{
    // Held in 64 bits so that stepping past the largest int32_t is a plain value the range check
    // can refuse, not an overflow.
    int64_t candidate = wished < 0 ? nextId_ : wished;
    for (auto it = recordsById_.lower_bound(static_cast<int32_t>(candidate));
         it != recordsById_.end() && it->first == candidate; ++it)
        ++candidate;
    if (candidate > std::numeric_limits<int32_t>::max())
        return false;
    id = static_cast<int32_t>(candidate);
    // nextId_ follows the id given last, not the highest one, so it can also go down; the search
    // above still skips taken ids.
    nextId_ = id == std::numeric_limits<int32_t>::max() ? id : id + 1;
    return true;
}

// When two records share a key, the later one takes the index entry. The earlier slot keeps its
// key text, which is why EraseSlot compares the record too.
void PresetDB::SetKey(Slot& slot, BasePreset* record, std::string key)
{
    recordsByKey_[key] = record;
    slot.key = std::move(key);
    slot.keyed = true;
}

// On success the table owns the caller's reference and the record may carry a different id than
// before. A record already in this table is removed first, which frees its id for the new search.
bool PresetDB::Add(BasePreset* record)
{
    if (!record)
        return false;
    // The reference the old table held moves over with the record. Done
    // before taking this table's lock, so two tables are never locked at once.
    if (PresetDB* owner = record->Owner())
        owner->Remove(record);

    CS_Lock::Guard guard(lock_);
    int32_t id = 0;
    if (!AssignId(record->Id(), id))
        return false;
    record->SetId(id);
    Slot& slot = recordsById_[id];
    slot.record = RefPtr<BasePreset>::Adopt(record);
    // The key is whatever the record serializes under the key column's name, so without a parsed
    // header nothing is indexed. A missing child gives an empty key, which is indexed here,
    // whereas ParseRow skips empty keys.
    if (keyColumn_ >= 0 && keyColumn_ < static_cast<int>(columnNames_.size())) {
        MarkupNode node;
        record->Serialize(node, true);
        const MarkupNode* child = FindChildNamed(node, columnNames_[keyColumn_]);
        SetKey(slot, record, child ? child->Value() : std::string());
    }
    record->SetOwner(this);
    ResetWalk();
    return true;
}

// Expects a valid iterator and the lock held. The reference is moved out before the slot is
// erased, so the record outlives its entry and the caller decides whether to keep or release it.
RefPtr<BasePreset> PresetDB::EraseSlot(RecordMap::iterator it)
{
    Slot& slot = it->second;
    if (slot.keyed) {
        auto key = recordsByKey_.find(slot.key);
        // A later record with the same key may own this entry by now, and then it must stay.
        if (key != recordsByKey_.end() && key->second == slot.record.Get())
            recordsByKey_.erase(key);
    }
    RefPtr<BasePreset> record = std::move(slot.record);
    recordsById_.erase(it);
    return record;
}

// The pointer is compared as well as the id, since a record outside this table can carry the same
// id. A walk in progress is not reset: FindNext searches by id and can go on after the removal.
bool PresetDB::Remove(BasePreset* record)
{
    if (!record)
        return false;
    CS_Lock::Guard guard(lock_);
    auto it = recordsById_.find(record->Id());
    if (it == recordsById_.end() || it->second.record.Get() != record)
        return false;
    EraseSlot(it).Detach(); // the caller now holds the table's reference
    record->SetOwner(nullptr);
    return true;
}

// Column names, prototypes and nextId_ survive, so rows can be loaded again without a header.
void PresetDB::Clear()
{
    CS_Lock::Guard guard(lock_);
    // A record that someone else still holds no longer points at this table.
    for (auto& entry : recordsById_)
        if (entry.second.record && entry.second.record->Owner() == this)
            entry.second.record->SetOwner(nullptr);
    // The key index goes first, as its plain pointers would dangle once the records are released.
    recordsByKey_.clear();
    recordsById_.clear();
    ResetWalk();
}

// The pointer carries no reference of its own and stays valid only while the table or another
// holder keeps the record.
BasePreset* PresetDB::FindById(int32_t id) const
{
    CS_Lock::Guard guard(lock_);
    auto it = recordsById_.find(id);
    return it == recordsById_.end() ? nullptr : it->second.record.Get();
}

BasePreset* PresetDB::FindByKey(std::string_view key) const
{
    CS_Lock::Guard guard(lock_);
    auto it = recordsByKey_.find(key);
    return it == recordsByKey_.end() ? nullptr : it->second;
}

void PresetDB::ResetWalk()
{
    walkPredicate_ = nullptr;
    walking_ = false;
    walkId_ = 0;
    walkUserValue_ = 0;
}

// Goes in ascending id order, and an empty predicate accepts every record. Reaching the end resets
// the walk, so FindNext keeps returning null until the next FindFirst.
BasePreset* PresetDB::WalkFrom(RecordMap::const_iterator it)
{
    for (; it != recordsById_.end(); ++it) {
        BasePreset* record = it->second.record.Get();
        if (!walkPredicate_ || walkPredicate_(record, walkUserValue_)) {
            walking_ = true;
            walkId_ = it->first;
            return record;
        }
    }
    ResetWalk();
    return nullptr;
}

// The table has a single walk: a new FindFirst replaces the one in progress, and Add, Clear or a
// parsed row ends it.
BasePreset* PresetDB::FindFirst(Predicate predicate, int userValue)
{
    CS_Lock::Guard guard(lock_);
    walkPredicate_ = std::move(predicate);
    walkUserValue_ = userValue;
    return WalkFrom(recordsById_.begin());
}

BasePreset* PresetDB::FindNext()
{
    CS_Lock::Guard guard(lock_);
    if (!walking_)
        return nullptr;
    // Continuing from the stored id, not a stored iterator, works even if that record has been
    // removed.
    return WalkFrom(recordsById_.upper_bound(walkId_));
}

// The visitor runs with the lock held and stops the loop by returning false. It must not remove
// the record it is given, since that would invalidate the loop's iterator.
void PresetDB::ForEach(const std::function<bool(BasePreset* record)>& visit) const
{
    CS_Lock::Guard guard(lock_);
    for (const auto& entry : recordsById_)
        if (!visit(entry.second.record.Get()))
            return;
}

int PresetDB::Count() const
{
    CS_Lock::Guard guard(lock_);
    return static_cast<int>(recordsById_.size());
}

int PresetDB::ColumnCount() const
{
    CS_Lock::Guard guard(lock_);
    return static_cast<int>(columnNames_.size());
}

std::vector<std::string> PresetDB::ColumnNames() const
{
    CS_Lock::Guard guard(lock_);
    return columnNames_;
}

int PresetDB::NextId() const
{
    CS_Lock::Guard guard(lock_);
    return nextId_;
}

// Drops the outer quotes, then reads each doubled quote as one: "a ""b""" gives a "b". Quotes
// standing alone are kept, so 5" is unchanged.
std::string PresetDB::UnquoteCell(std::string_view cell)
{
    if (cell.size() > 2 && cell.front() == '"' && cell.back() == '"')
        cell = cell.substr(1, cell.size() - 2);
    if (cell.find('"') == std::string_view::npos)
        return std::string(cell);
    std::string out;
    out.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        out += cell[i];
        if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"')
            ++i; // the pair reads as the one kept
    }
    return out;
}

std::string PresetDB::QuoteCell(std::string_view value)
{
    std::string plain(value);
    // Tabs and line ends would split the row, and LoadFromText cuts a line at a NUL, so these
    // become spaces and do not read back as they were.
    for (char& c : plain)
        if (c == '\t' || c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    // Quotes are added only where reading would change the text: 5" is written as it is, but a""b
    // would read as a"b and is written "a""""b".
    if (plain.find('"') == std::string::npos || UnquoteCell(plain) == plain)
        return plain;
    std::string quoted = "\"";
    for (char c : plain) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

void PresetDB::ParseHeader(std::string_view line)
{
    CS_Lock::Guard guard(lock_);
    columnNames_.clear();
    rowNode_.Children().clear();
    size_t pos = 0;
    while (pos <= line.size()) {
        size_t tab = line.find('\t', pos);
        if (tab == std::string_view::npos)
            tab = line.size();
        std::string_view name = line.substr(pos, tab - pos);
        pos = tab + 1;
        if (name.empty())
            continue; // the columns behind it move down
        const bool cut = name.size() > kMaxColumnName;
        if (cut)
            name = name.substr(0, kMaxColumnName);
        columnNames_.emplace_back(name);
        // The children are added in step with columnNames_, so ParseRow can address them by column
        // number.
        rowNode_.AddChild(std::string(name));
        if (cut)
            break;
    }
}

// Returns false and stores nothing when the row has no usable id or its type has no prototype.
// Cells beyond the header's columns are ignored, apart from the id and type.
bool PresetDB::ParseRow(std::string_view line)
{
    CS_Lock::Guard guard(lock_);
    const int columnCount = static_cast<int>(columnNames_.size());
    // rowNode_ is reused for every row; without this a short row would inherit cells from the one
    // before.
    for (MarkupNode& child : rowNode_.Children())
        child.SetValue(std::string());

    // ReadInt leaves the value alone for a blank cell, so a row without an id stays at -1 and is
    // dropped below.
    int id = -1;
    RefPtr<BasePreset> record;
    std::string key;
    int column = 0;
    size_t pos = 0;
    for (;;) {
        size_t tab = line.find('\t', pos);
        const bool last = tab == std::string_view::npos;
        if (last)
            tab = line.size();
        const std::string_view raw = line.substr(pos, tab - pos);
        if (column == idColumn_) {
            PresetCell::ReadInt(UnquoteCell(raw), id);
        } else if (column == typeColumn_) {
            int type = -1;
            PresetCell::ReadInt(UnquoteCell(raw), type);
            record = RefPtr<BasePreset>::Adopt(CreateByType(type));
        } else if (column < columnCount) {
            std::string cell = UnquoteCell(raw);
            if (column == keyColumn_)
                key = cell;
            rowNode_.ChildAt(column).SetValue(std::move(cell));
        }
        ++column;
        if (last)
            break;
        pos = tab + 1;
    }

    if (!record || id < 0)
        return false; // the record, if any, is released here

    record->SetId(id);
    record->Serialize(rowNode_, false);

    // A later row with the same id replaces the earlier record, which is detached from the table
    // and released unless someone else holds it.
    auto it = recordsById_.find(id);
    if (it != recordsById_.end()) {
        RefPtr<BasePreset> earlier = EraseSlot(it);
        if (earlier && earlier->Owner() == this)
            earlier->SetOwner(nullptr);
    }
    // Taken before the move into the slot empties record.
    BasePreset* raw = record.Get();
    Slot& slot = recordsById_[id];
    slot.record = std::move(record);
    if (!key.empty())
        SetKey(slot, raw, std::move(key));
    raw->SetOwner(this);
    ResetWalk();
    return true;
}

// Appends the cells in header order without a line end and returns the column count, or 0 if
// nothing was written. A column the record does not serialize gets an empty cell, so the later
// ones keep their places.
int PresetDB::WriteRow(BasePreset* record, std::string& out)
{
    if (!record)
        return 0;
    CS_Lock::Guard guard(lock_);
    if (columnNames_.empty())
        return 0;
    MarkupNode node;
    record->Serialize(node, true);
    const int columnCount = static_cast<int>(columnNames_.size());
    for (int i = 0; i < columnCount; ++i) {
        if (i > 0)
            out += '\t';
        if (i == idColumn_) {
            out += PresetCell::IntText(record->Id());
        } else if (i == typeColumn_) {
            out += PresetCell::IntText(record->TypeId());
        } else if (const MarkupNode* child = FindChildNamed(node, columnNames_[i])) {
            out += QuoteCell(child->Value());
        }
    }
    return columnCount;
}

// Adds to the records already present. Without a header the rows use the column names known from
// before. Blank lines yield no id, so ParseRow drops them.
void PresetDB::LoadFromText(std::string_view text, bool hasHeader)
{
    CS_Lock::Guard guard(lock_);
    size_t pos = 0;
    int lineIndex = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size(); // the last line counts without its LF
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t nul = line.find('\0');
        if (nul != std::string_view::npos)
            line = line.substr(0, nul);
        if (lineIndex == 0 && hasHeader)
            ParseHeader(line);
        else
            ParseRow(line);
        ++lineIndex;
        pos = next;
    }
}

bool PresetDB::LoadFromFile(const std::string& fileName, bool hasHeader)
{
    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(fileName.c_str(), "rb");
    if (!file)
        return false;
    std::string text;
    const bool read = FileSystem::ReadText(file, text, false);
    fs->Close(file);
    // The file is closed by now on either path, and a failed read leaves the table as it was.
    if (!read)
        return false;
    LoadFromText(text, hasHeader);
    return true;
}

bool PresetDB::SaveToFile(const std::string& fileName, bool writeHeader, bool withBom)
{
    return AtomicFile::Write(fileName, FileText(writeHeader, withBom));
}

std::string PresetDB::FileText(bool writeHeader, bool withBom)
{
    std::string text;
    {
        // The lock covers only the copying into text; the encoding work below and the write in
        // SaveToFile need no table state.
        CS_Lock::Guard guard(lock_);
        if (writeHeader) {
            for (size_t i = 0; i < columnNames_.size(); ++i) {
                if (i > 0)
                    text += '\t';
                text += columnNames_[i];
            }
            text += "\r\n";
        }
        for (auto& entry : recordsById_) {
            WriteRow(entry.second.record.Get(), text);
            text += "\r\n";
        }
    }
    // A file whose first bytes look like a byte-order mark would be read
    // back in that encoding (an empty first column name followed by bytes
    // FF FE reads as UTF-16): such a table is written with the UTF-8 mark.
    auto startsWith = [&text](const char* mark, size_t length) { return text.compare(0, length, mark) == 0; };
    if (!withBom && (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2) || startsWith("\xEF\xBB\xBF", 3)))
        withBom = true;
    if (withBom) {
        // Cells that are not valid UTF-8 are written as U+FFFD, so the file
        // always reads back.
        text = WideToUtf8(Utf8ToWide(text));
        // That can make a column name longer (one byte becomes three); a
        // name past the reader's limit would be cut there and end the
        // header, losing the columns behind it. Such a name is shortened to
        // the limit at a character boundary instead.
        if (writeHeader)
            FitHeaderNames(text);
        text = "\xEF\xBB\xBF" + text;
    }
    return text;
}
