#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"

class MarkupNode;
class PresetDB;

// One row of a reference table. A record class names its type id and class
// name, makes fresh records of its kind for the table's prototype registry,
// and moves its fields to and from a node whose children are named after the
// table's columns. The table holds one reference per record.
class BasePreset : public RefCountable {
public:
    BasePreset() = default;
    ~BasePreset() override = default;

    // write true: every field is stored as the value of the child named
    // after its column (the base part stores "id" and "type"); write false:
    // each field whose child is present is read from it, the others keep
    // their values (the base part reads nothing: the table sets the id).
    virtual void Serialize(MarkupNode& node, bool write);
    virtual int TypeId() const = 0;
    virtual const char* ClassName() const = 0;
    // A new record of the same class with default fields and id -1.
    virtual BasePreset* CreateInstance() const = 0;
    virtual bool Test(int) const { return false; }

    int32_t Id() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    // The table that holds the record now, or null.
    PresetDB* Owner() const { return owner_; }
    void SetOwner(PresetDB* owner) { owner_ = owner; }

protected:
    // Helpers for Serialize: the child's value when reading, set when writing.
    static const std::string* FindValue(MarkupNode& node, const char* name);
    static void StoreValue(MarkupNode& node, const char* name, std::string value);

private:
    int32_t id_ = -1;
    PresetDB* owner_ = nullptr;
};
