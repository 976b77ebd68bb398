#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Vexo/base/cslock.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/markup/markupnode.h"
#include "source/market/basepreset.h"

// A reference table: records by id (ascending, the order of walks and of
// saving), an optional index by the text of one column, and the prototypes
// that make a record for each type id. Tables are filled from tab-separated
// text files:
//   - UTF-8, behind an optional EF BB BF mark, or UTF-16LE behind FF FE;
//   - lines end at LF, a CR before it is dropped, a line ends at a NUL; the
//     last line counts even without its LF;
//   - an optional header names the columns (empty names add none); column 0
//     holds the id, column 1 the type id, the others go to the record by
//     column name;
//   - a cell longer than two bytes inside double quotes loses them, then
//     every two quotes in a row read as one. Quotes protect neither TAB nor
//     line ends.
// Saving writes cells that would not read back the same in quotes, turns a
// TAB or line break inside a cell into a blank, and replaces the file only
// once the whole text is written.
//
// Every operation takes the table's lock, so a refresh on a worker and
// readers on the main thread never meet a half-changed table. Lookups hand
// out the record without a reference: a caller that keeps it across a
// change of the table holds Lock() for the time.
class PresetDB {
public:
    using Predicate = std::function<bool(BasePreset* record, int userValue)>;

    PresetDB();
    virtual ~PresetDB();
    PresetDB(const PresetDB&) = delete;
    PresetDB& operator=(const PresetDB&) = delete;

    // Takes over the caller's reference; an earlier prototype of the same
    // type id is released.
    void RegisterPrototype(BasePreset* prototype);
    void SetKeyColumn(int column);
    int KeyColumn() const;
    // Inserts the record under the smallest free id at or above its own (or
    // above the next id when it has none); a record held by another table
    // leaves it first. Takes over the caller's reference; false (the caller
    // keeps it) only when no id is left.
    bool Add(BasePreset* record);
    // Takes the record out; the caller gets the table's reference. False
    // when the table does not hold it.
    bool Remove(BasePreset* record);

    BasePreset* FindById(int32_t id) const;
    // The record keyed by exactly this text (byte-wise), or null.
    BasePreset* FindByKey(std::string_view key) const;
    // One walk per table, in ascending id order. A missing predicate
    // accepts every record. Add, a loaded row and Clear end the walk.
    BasePreset* FindFirst(Predicate predicate = nullptr, int userValue = 0);
    BasePreset* FindNext();
    // Visits the records in ascending id order until the visitor answers
    // false, without touching the shared walk (so lookups made from inside
    // another walk cannot derail it). The table stays locked meanwhile.
    void ForEach(const std::function<bool(BasePreset* record)>& visit) const;

    int Count() const;
    int ColumnCount() const;
    std::vector<std::string> ColumnNames() const;
    int NextId() const;

    // Held by a caller that uses looked-up records while another thread may
    // change the table. Re-entrant.
    const CS_Lock& Lock() const { return lock_; }

    // Reads the file through the current file system and adds its rows to
    // the table. False only when the file cannot be opened or decoded.
    virtual bool LoadFromFile(const std::string& fileName, bool hasHeader);
    // Writes the table (header and records in id order, CR LF line ends,
    // UTF-8 behind EF BB BF when withBom is set). The file is replaced only
    // once the whole text is written; false when it cannot be.
    virtual bool SaveToFile(const std::string& fileName, bool writeHeader, bool withBom);
    // The text SaveToFile writes, taken under the table's lock.
    std::string FileText(bool writeHeader, bool withBom);
    // Releases every record; columns, prototypes, the key column and the
    // next id stay.
    virtual void Clear();
    virtual BasePreset* CreateByType(int typeId) const;
    // One data line (without its line end). False when the row was dropped:
    // no type or no prototype for it, no id or a negative one.
    virtual bool ParseRow(std::string_view line);
    // The header line: the column names.
    virtual void ParseHeader(std::string_view line);
    // Appends the record's cells joined by TAB (no line end); the number of
    // columns written.
    virtual int WriteRow(BasePreset* record, std::string& out);

    // Loads lines from text already in memory, as LoadFromFile does after
    // reading the file.
    void LoadFromText(std::string_view text, bool hasHeader);

    // The cell as the reader sees it: outer quotes dropped when the cell is
    // longer than two bytes, then each two quotes in a row read as one.
    static std::string UnquoteCell(std::string_view cell);
    // The cell as it is written: TAB, CR, LF and NUL become blanks, and a
    // value the reader would change is put in quotes with its quotes doubled.
    static std::string QuoteCell(std::string_view value);

protected:
    // One record of the table with the key it was indexed under.
    struct Slot {
        RefPtr<BasePreset> record;
        std::string key;
        bool keyed = false;
    };
    using RecordMap = std::map<int32_t, Slot>;

    // Erases the slot's key entry if it still points at its record, then
    // the slot; answers the table's reference to the record. Under the lock.
    RefPtr<BasePreset> EraseSlot(RecordMap::iterator it);
    void ResetWalk();
    RecordMap& Records() { return recordsById_; }

private:
    bool AssignId(int32_t wished, int32_t& id);
    void SetKey(Slot& slot, BasePreset* record, std::string key);
    BasePreset* WalkFrom(RecordMap::const_iterator it);

    mutable CS_Lock lock_;
    int32_t idColumn_ = 0;
    int32_t typeColumn_ = 1;
    std::vector<std::string> columnNames_;
    RecordMap recordsById_;
    std::map<int32_t, RefPtr<BasePreset>> prototypesByType_;
    int32_t keyColumn_ = -1;
    int32_t nextId_ = 1;
    std::map<std::string, BasePreset*, std::less<>> recordsByKey_;
    Predicate walkPredicate_;
    // The id of the record the walk stands on; no dangling position even
    // when that record is removed meanwhile.
    bool walking_ = false;
    int32_t walkId_ = 0;
    int walkUserValue_ = 0;
    MarkupNode rowNode_;
};
