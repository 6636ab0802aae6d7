#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace vorta::tree {

// A node label built from a template in which "FIELD" (a field name in double quotes) stands
// for that field's displayed value and everything else is literal text. A template without any
// quote is a plain field name.
class LabelTemplate
{
public:
    // The displayed value of a field, or nullopt when the record has no such field.
    using FieldText = std::function<std::optional<QString>(const QString& fieldName)>;

    LabelTemplate() = default;
    explicit LabelTemplate(const QString& text);

    QString text() const { return m_text; }
    // Field names the template refers to, in order of appearance.
    QStringList fieldNames() const;
    // The label for one record. A quoted name that is no field stays as written, quotes
    // included; an unclosed quote is literal text.
    QString expand(const FieldText& field) const;

private:
    struct Part
    {
        QString text;
        bool isField = false;
    };

    QString m_text;
    QList<Part> m_parts;
};

} // namespace vorta::tree
