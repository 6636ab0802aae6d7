/*
 * Splits a template once into literal and field parts, which expand then joins for each record
 * using a caller's field lookup.
 */
#include "platform/tree/LabelTemplate.h"

namespace vorta::tree {

LabelTemplate::LabelTemplate(const QString& text) : m_text(text)
{
    if (!text.contains(u'"')) {
        // Without quotes the whole text is one field name, trimmed of surrounding blanks.
        m_parts.append({text.trimmed(), true});
        return;
    }
    qsizetype pos = 0;
    QString literal;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'"', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'"', open + 1);
        if (open < 0 || close < 0) {
            literal += text.mid(pos);
            break;
        }
        // The text "NO" - "NAME" gives three parts: the field NO, the literal dash with its
        // blanks, and the field NAME.
        literal += text.mid(pos, open - pos);
        if (!literal.isEmpty())
            m_parts.append({literal, false});
        literal.clear();
        m_parts.append({text.mid(open + 1, close - open - 1), true});
        pos = close + 1;
    }
    if (!literal.isEmpty())
        m_parts.append({literal, false});
}

QStringList LabelTemplate::fieldNames() const
{
    QStringList names;
    for (const Part& part : m_parts) {
        if (part.isField)
            names << part.text;
    }
    return names;
}

QString LabelTemplate::expand(const FieldText& field) const
{
    QString label;
    // A missing field in an unquoted template gives an empty label; a quoted one reappears with
    // its quotes.
    const bool plain = m_parts.size() == 1 && m_parts.first().isField && !m_text.contains(u'"');
    for (const Part& part : m_parts) {
        if (!part.isField) {
            label += part.text;
            continue;
        }
        const std::optional<QString> value = field ? field(part.text) : std::nullopt;
        if (value)
            label += *value;
        else if (!plain)
            label += u'"' + part.text + u'"';
    }
    return label;
}

} // namespace vorta::tree
