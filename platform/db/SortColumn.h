#pragma once

#include "platform/db/Field.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

// Private to platform/db: the pieces of the data sets' local sort.
namespace vorta::db::detail {

// Orders values of one field: nulls first, then by number, date or text.
int compareValues(const QVariant& a, const QVariant& b);

// One sort key with its values taken out of the rows once, in a form that compares quickly:
// integers, fixed-point units and dates as 64-bit numbers, doubles, texts; other values as
// variants.
struct SortColumn
{
    enum class Kind { Number, Double, Text, Variant };
    Kind kind = Kind::Variant;
    bool descending = false;
    std::vector<char> null;
    std::vector<qint64> numbers;
    std::vector<double> doubles;
    std::vector<QStringView> texts; // into the store's arena, or into `owned`
    std::vector<QString> owned;
    // The folded keys, one after another in one buffer.
    std::vector<char16_t> foldedChars;
    std::vector<std::pair<quint32, quint32>> folded; // offset, length

    QStringView foldedAt(size_t i) const
    {
        return QStringView(foldedChars.data() + folded[i].first,
                           static_cast<qsizetype>(folded[i].second));
    }
    // Appends the case-folded text: character by character, as a case-insensitive comparison
    // folds it (through QString where a surrogate pair needs it).
    void fold(size_t i, QStringView text)
    {
        const auto start = static_cast<quint32>(foldedChars.size());
        bool simple = true;
        for (QChar ch : text) {
            if (ch.isSurrogate()) {
                simple = false;
                break;
            }
        }
        if (simple) {
            foldedChars.resize(foldedChars.size() + static_cast<size_t>(text.size()));
            char16_t* out = foldedChars.data() + start;
            for (QChar ch : text)
                *out++ = ch.toCaseFolded().unicode();
        } else {
            const QString f = text.toString().toCaseFolded();
            foldedChars.insert(foldedChars.end(), f.utf16(), f.utf16() + f.size());
        }
        folded[i] = {start, static_cast<quint32>(foldedChars.size() - start)};
    }
    std::vector<QVariant> variants;

    static int binaryCompare(QStringView a, QStringView b)
    {
        const int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    // A 64-bit number whose order agrees with this key's order (nulls first, descending
    // reversed) wherever two numbers differ; equal numbers say nothing.
    qint64 image(size_t i) const
    {
        qint64 v = std::numeric_limits<qint64>::min();
        if (!null[i]) {
            switch (kind) {
            case Kind::Number:
                v = std::max(numbers[i], std::numeric_limits<qint64>::min() + 1);
                break;
            case Kind::Double: {
                // The bits of a double, turned so that they order as the numbers do.
                const double d = doubles[i] == 0 ? 0.0 : doubles[i];
                qint64 bits;
                std::memcpy(&bits, &d, sizeof bits);
                v = bits < 0 ? std::numeric_limits<qint64>::min() - bits : bits;
                v = std::max(v, std::numeric_limits<qint64>::min() + 1);
                break;
            }
            case Kind::Text: {
                // The first three characters of the folded key, above the null image.
                const QStringView t = foldedAt(i);
                quint64 prefix = 0;
                for (int k = 0; k < 3; ++k)
                    prefix = (prefix << 16) | (k < t.size() ? t.at(k).unicode() : 0u);
                v = static_cast<qint64>(prefix) - (std::numeric_limits<qint64>::max() >> 1);
                break;
            }
            case Kind::Variant:
                v = 0; // every row alike: the keys decide
                break;
            }
        }
        return descending ? ~v : v;
    }

    int compare(size_t a, size_t b) const
    {
        if (null[a] || null[b])
            return null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
        switch (kind) {
        case Kind::Number:
            return numbers[a] < numbers[b] ? -1 : (numbers[a] > numbers[b] ? 1 : 0);
        case Kind::Double:
            return doubles[a] < doubles[b] ? -1 : (doubles[a] > doubles[b] ? 1 : 0);
        case Kind::Text: {
            // The folded keys order case-insensitively in Unicode order, as a case-insensitive
            // comparison would, without folding the texts again for every comparison.
            const int c = binaryCompare(foldedAt(a), foldedAt(b));
            if (c != 0)
                return c;
            return binaryCompare(texts[a], texts[b]);
        }
        case Kind::Variant:
            return compareValues(variants[a], variants[b]);
        }
        return 0;
    }
};

struct SortEntry
{
    qint64 image;
    quint32 index;
};

// The form a field's values take as a sort key.
SortColumn::Kind sortKindOf(const Field& f);
// The 64-bit number a value of a Number key sorts by; false when it has another type.
bool sortNumberOf(const QVariant& v, const Field& f, qint64* out);

} // namespace vorta::db::detail
