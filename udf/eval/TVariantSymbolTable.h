#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace VortaEval {

// Error of the symbol table (its memory could not be obtained).
class EVariantSymbolTable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A named value of the definitions text: integer, double, date (day number) or string.
struct TVariant
{
    enum Kind { Integer, Double, Date, String } kind = Integer;
    std::int32_t integer = 0;
    double number = 0.0; // the double or the date's day number
    std::string text;
};

// Chained hash table of named values: 256 buckets by the sum of the name's bytes; a later
// definition of a name hides an earlier one.
class TVariantSymbolTable
{
public:
    static constexpr int kBuckets = 256;

    struct TEntry
    {
        std::string name;
        int level = 0;
        int bucket = 0;
        TVariant value;
        TEntry* nextInBucket = nullptr;
        TEntry* nextInTable = nullptr;
        TEntry* previousInTable = nullptr;
    };

    explicit TVariantSymbolTable(bool scoped = false) : m_scoped(scoped) {}
    ~TVariantSymbolTable() { Clear(); }
    TVariantSymbolTable(const TVariantSymbolTable&) = delete;
    TVariantSymbolTable& operator=(const TVariantSymbolTable&) = delete;

    static int Hash(const std::string& name);

    // Adds an entry at the head of its bucket at the current level; raises
    // EVariantSymbolTable("Out of symbol table space.") when no memory is left.
    const TEntry& Add(const std::string& name, const TVariant& value);
    // The newest entry of exactly this name (in scoped mode, of the current level or above).
    const TEntry* Lookup(const std::string& name) const;
    void Clear();

    int Level() const { return m_level; }
    void EnterScope() { ++m_level; }
    int Count() const { return m_count; }

private:
    TEntry* m_buckets[kBuckets] = {};
    TEntry* m_first = nullptr;
    int m_level = 0;
    int m_count = 0;
    bool m_scoped;
};

} // namespace VortaEval
