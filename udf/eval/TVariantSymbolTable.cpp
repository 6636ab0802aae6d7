/*
 * Keeps each entry on two lists: its bucket's chain, which Lookup searches, and a list of the
 * whole table, which Clear walks to free them. The table owns the entries, so what Add and Lookup
 * return is valid until Clear or destruction.
 */
#include "udf/eval/TVariantSymbolTable.h"

#include <new>

namespace VortaEval {

int TVariantSymbolTable::Hash(const std::string& name)
{
    unsigned sum = 0;
    // Byte order has no effect: "ab" and "ba" both give 195 and share a bucket.
    for (const char c : name)
        sum += static_cast<unsigned char>(c);
    return static_cast<int>(sum % kBuckets);
}

const TVariantSymbolTable::TEntry& TVariantSymbolTable::Add(const std::string& name,
                                                            const TVariant& value)
{
    TEntry* entry = nullptr;
    try {
        entry = new TEntry{name, m_level, Hash(name), value};
    } catch (const std::bad_alloc&) {
        throw EVariantSymbolTable("Out of symbol table space.");
    }
    entry->nextInBucket = m_buckets[entry->bucket];
    m_buckets[entry->bucket] = entry;
    entry->nextInTable = m_first;
    if (m_first)
        m_first->previousInTable = entry;
    m_first = entry;
    ++m_count;
    return *entry;
}

const TVariantSymbolTable::TEntry* TVariantSymbolTable::Lookup(const std::string& name) const
{
    for (const TEntry* entry = m_buckets[Hash(name)]; entry; entry = entry->nextInBucket) {
        // Levels do not rise along a chain, because entries go in at the head, so the first lower
        // level ends the search.
        if (m_scoped && entry->level < m_level)
            return nullptr;
        if (entry->name == name)
            return entry;
    }
    return nullptr;
}

void TVariantSymbolTable::Clear()
{
    while (m_first) {
        TEntry* next = m_first->nextInTable;
        delete m_first;
        m_first = next;
    }
    for (TEntry*& head : m_buckets)
        head = nullptr;
    m_level = 0;
    m_count = 0;
}

} // namespace VortaEval
