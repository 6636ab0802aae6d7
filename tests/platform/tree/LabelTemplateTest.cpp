/*
 * Checks how a label template turns into text for one record. A table pairs each template with its
 * expected expansion and, where given, the field names it should report; the loop builds a
 * LabelTemplate for each row and expands it through a lookup callback.
 */
#include <QHash>

#include <gtest/gtest.h>

#include "platform/tree/LabelTemplate.h"

using namespace Qt::StringLiterals;
using vorta::tree::LabelTemplate;

namespace {

TEST(LabelTemplateTest, QuotedNamesStandForDisplayedValues)
{
    const QHash<QString, QString> record{
        {u"TEXT"_s, u"Кабель"_s},   {u"DISCOUNT"_s, u"5,50"_s}, {u"IDDATE"_s, u"01.02.2004"_s},
        {u"IDNO"_s, u"17"_s},       {u"IDCURRENCY"_s, u"USD"_s}, {u"AMOUNT"_s, u"100,00"_s},
        {u"AMOUNTADD"_s, u""_s},    {u"IDCURRENCY1"_s, u"UAH"_s}, {u"IDCURRENCY2"_s, u"EUR"_s},
    };
    // Field names compare without case, as the data sets find their fields.
    auto field = [&](const QString& name) -> std::optional<QString> {
        // The record's keys are upper case, so "IDCurrency1" finds IDCURRENCY1. A missing key
        // gives nullopt, which differs from a field that is present but empty: quoted "NOFIELD"
        // stays in the text as written, while "AmountAdd" becomes nothing.
        const auto it = record.constFind(name.toUpper());
        return it == record.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    struct Case
    {
        QString text;
        QString expected;
        // An empty list skips the fieldNames check for that row.
        QStringList fields;
    };
    const QList<Case> cases{
        {u"TEXT"_s, u"Кабель"_s, {u"TEXT"_s}},
        {u"Text"_s, u"Кабель"_s, {u"Text"_s}},
        {u"\"TEXT\" \"DISCOUNT\"%"_s, u"Кабель 5,50%"_s, {u"TEXT"_s, u"DISCOUNT"_s}},
        {u"\"IDCurrency1\" -> \"IDCurrency2\""_s, u"UAH -> EUR"_s, {}},
        {u"Дата \"IDDate\" № \"IDNo\" Валюта \"IDCurrency\" Сумма \"Amount\" + \"AmountAdd\""_s,
         u"Дата 01.02.2004 № 17 Валюта USD Сумма 100,00 + "_s,
         {}},
        {u"\"NOFIELD\" и \"TEXT\""_s, u"\"NOFIELD\" и Кабель"_s, {}},
        {u"Без \"закрытия"_s, u"Без \"закрытия"_s, {}},
        {u"NOFIELD"_s, u""_s, {}},
    };
    for (const Case& c : cases) {
        const LabelTemplate label(c.text);
        EXPECT_EQ(label.expand(field), c.expected) << c.text.toStdString();
        if (!c.fields.isEmpty())
            EXPECT_EQ(label.fieldNames(), c.fields) << c.text.toStdString();
    }
}

} // namespace
