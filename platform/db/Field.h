#pragma once

#include "platform/db/Decimal.h"
#include "platform/db/FieldType.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorta::db {

class AbstractDataSet;

// How a field gets its value: stored in the row, computed by the calc-fields handler, or looked
// up in another data set by key.
enum class FieldKind { Data, Calculated, Lookup };

// One field of a data set: its description, its display settings, and the value it has in the
// data set's current row (or in the edit buffer while the row is edited). Owned by its data set.
class Field
{
public:
    Field(AbstractDataSet* dataSet, int index, QString name, FieldType type, FieldKind kind);

    AbstractDataSet* dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    // The name as the data set spells it (upper-case for server columns); compared
    // case-insensitively.
    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    bool isBlob() const { return m_type == FieldType::Blob || m_type == FieldType::Memo; }
    bool isNumeric() const;

    // Characters of a string, decimals of a Decimal.
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    int scale() const { return m_scale; }
    void setScale(int scale) { m_scale = scale; }

    // The caption shown in grid titles and dialogs; the name when none is set.
    QString label() const { return m_label.isEmpty() ? m_name : m_label; }
    void setLabel(const QString& label) { m_label = label; }
    // Display and edit formats: number masks ("###,##0.00", "0.00") or date masks ("dd.mm.yyyy").
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    const QString& editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& format) { m_editFormat = format; }
    bool isReadOnly() const { return m_readOnly || m_kind == FieldKind::Lookup; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool isRequired() const { return m_required; }
    void setRequired(bool on) { m_required = on; }
    // Width in characters a grid gives the field by default (0: from the size).
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int chars) { m_displayWidth = chars; }
    Qt::Alignment alignment() const;
    // The value a new row starts with (before OnNewRecord runs).
    const QVariant& defaultValue() const { return m_default; }
    void setDefaultValue(const QVariant& value) { m_default = value; }

    // Lookup fields: this data set's key fields ("A;B"), the other data set, its key fields and
    // the field whose value is shown.
    void setLookup(const QString& keyFields, AbstractDataSet* lookupDataSet,
                   const QString& lookupKeyFields, const QString& resultField);
    const QString& keyFields() const { return m_keyFields; }
    AbstractDataSet* lookupDataSet() const { return m_lookupDataSet; }
    const QString& lookupKeyFields() const { return m_lookupKeyFields; }
    const QString& lookupResultField() const { return m_lookupResult; }

    // The value in the current row (edit buffer while editing); null for SQL NULL.
    QVariant value() const;
    // Sets the value in the edit buffer; a browsing data set enters edit state first. Values are
    // converted to the field's type (text "12,50" to a Decimal, a QDateTime to a QDate, ...);
    // throws Error when that is impossible or the field is read-only.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    bool isNull() const { return value().isNull(); }
    // The value the current row had when it was read (OLD_ parameters).
    QVariant oldValue() const;

    // Typed reads of value(): null gives 0, "" or an invalid date.
    QString asString() const;
    int asInteger() const;
    qlonglong asLargeInt() const;
    double asDouble() const;
    Decimal asDecimal() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // The value formatted with the display format (the edit format when `forEdit`); text fields
    // as they are, null as "".
    QString displayText(bool forEdit = false) const;
    // Formats any value of this field's type as the field shows it.
    QString formatValue(const QVariant& value, bool forEdit = false) const;
    // Converts a value to what this field stores; nullopt-like invalid QVariant with ok=false
    // when it cannot be converted.
    QVariant convert(const QVariant& value, bool* ok) const;

private:
    // The data set re-numbers its fields and retypes them when its source changes.
    friend class AbstractDataSet;

    AbstractDataSet* m_dataSet;
    int m_index;
    QString m_name;
    FieldType m_type;
    FieldKind m_kind;
    int m_size = 0;
    int m_scale = 0;
    QString m_label;
    QString m_displayFormat;
    QString m_editFormat;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_required = false;
    int m_displayWidth = 0;
    QVariant m_default;
    QString m_keyFields;
    AbstractDataSet* m_lookupDataSet = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResult;
};

} // namespace vorta::db
