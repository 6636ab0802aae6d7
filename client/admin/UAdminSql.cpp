// The administrative statements of the users window, built from the fixed object table and
// checked names only: nothing typed by the user reaches a statement unquoted.
#include "client/admin/UAdminSql.h"

using namespace Qt::StringLiterals;

namespace {
// The five flags stand in the order of PrivilegeWords: a table takes select, insert, update and
// delete, a procedure only execute. GrantStatements does not consult them, so a caller that offers
// privileges has to respect them itself.
constexpr std::array<bool, 5> kTable{true, true, true, true, false};
constexpr std::array<bool, 5> kProcedure{false, false, false, false, true};
} // namespace

// Rows are addressed by position, so inserting or reordering entries changes which object an
// existing idkey means; new rows belong at the end. The size 41 is part of the type and must
// change together with the declaration in the header.
const std::array<TRightsObject, 41> RightsObjects{{
    {u"Разделы товаров ", kTable, u"COMMODITYL0"},
    {u"Группа товаров ", kTable, u"COMMODITYL1"},
    {u"Подгруппа товаров ", kTable, u"COMMODITYL2"},
    {u"Товары ", kTable, u"COMMODITY"},
    {u"Наименования ", kTable, u"COMMODITYDETAILS"},
    {u"Подразделения ", kTable, u"DEPOT"},
    {u"Группы клиентов ", kTable, u"CUSTOMERL1"},
    {u"Клиенты ", kTable, u"CUSTOMER"},
    {u"Скидки клиентов по категориям ", kTable, u"DISCOUNTCUSTOMER"},
    {u"Поставщики ", kTable, u"SUPPLIER"},
    {u"Категории скидок ", kTable, u"DISCOUNTCATEGORY"},
    {u"Категории наличия ", kTable, u"SUPPLYCATEGORY"},
    {u"Курсы валют ", kTable, u"EXCHANGE"},
    {u"Заказ [заголовок документа] ", kTable, u"ORDERLIST"},
    {u"Заказ [содержание документа] ", kTable, u"ORDERCONTENT"},
    {u"Заказ на пост. [содержание документа] ", kTable, u"ORDERCONTENTREQUEST"},
    {u"Заказ на пост. [заголовок документа] ", kTable, u"ORDERLISTREQUEST"},
    {u"Приход товара [заголовок документа] ", kTable, u"INVOICE01"},
    {u"Приход товара [содержание документа] ", kTable, u"DEALERSHIP01"},
    {u"Списание товара [заголовок документа] ", kTable, u"INVOICE02"},
    {u"Списание товара [содержание документа] ", kTable, u"DEALERSHIP02"},
    {u"Перемещение товара [заголовок документа] ", kTable, u"INVOICE03"},
    {u"Перемещение товара [содержание документа] ", kTable, u"DEALERSHIP03"},
    {u"Продажа товара [заголовок документа] ", kTable, u"INVOICE04"},
    {u"Продажа товара [содержание документа] ", kTable, u"DEALERSHIP04"},
    {u"Оплата заказов ", kTable, u"ORDERMONEY"},
    {u"Группа отчетов ", kTable, u"REPORTL1"},
    {u"Подгруппа отчетов ", kTable, u"REPORTL2"},
    {u"Отчет ", kTable, u"REPORT"},
    {u"Системный отчет ", kTable, u"SYSTEMREPORT"},
    {u"Инвентаризация документ ", kTable, u"INVENTORYLIST"},
    {u"Инвентаризация содержание ", kTable, u"INVENTORYDATA"},
    {u"Параметры ", {true, false, true, false, false}, u"OPTIONS"},
    {u"Файл остатка ", kTable, u"REMAINDER"},
    {u"Развернутый файл остатка ", {true, false, false, false, false}, u"REMAINDERCROSS"},
    {u"Журнал событий ", kTable, u"DEALERSHIP_LOG"},
    {u"Профили пользователей ", kTable, u"USERPROFILE"},
    {u"Создать накладную продажи в заказе ", kProcedure, u"SP_CREATESALEINVOICE"},
    {u"Создать накладную прих. в заказе на поставку ", kProcedure, u"SP_CREATEINPUTINVOICE"},
    {u"Баланс парнеров ", kProcedure, u"SP_GETCUSTOMERBALANS"},
    {u"Расчет прибыли ", kProcedure, u"SP_GETPROFIT"},
}};

// Index 4, execute, is the one GrantStatements treats specially, so its place is fixed. The order
// also has to match the Applies flags and PrivilegeLetters.
const std::array<const char16_t*, 5> PrivilegeWords{u"select", u"insert", u"update", u"delete",
                                                    u"execute"};
const std::array<char16_t, 5> PrivilegeLetters{u'S', u'I', u'U', u'D', u'X'};

// Checks the name as it stands and does not trim it: a name still padded with blanks fails at the
// first blank, so trimming has to come first.
bool IsPlainIdentifier(const QString& Name)
{
    // The empty case must be settled before front() is called below, which needs at least one
    // character. A name of 31 characters still passes, one of 32 does not.
    if (Name.isEmpty() || Name.size() > 31)
        return false;
    // Explicit ranges are used because QChar::isLetter would also accept Cyrillic and other
    // alphabets.
    auto latin = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (!latin(Name.front()))
        return false;
    // Digits, "_" and "$" are accepted only after the first character: USER_1$ passes, while 1USER
    // and _USER have already been turned away above.
    for (QChar c : Name) {
        if (!latin(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'$')
            return false;
    }
    return true;
}

QString QuotedIdentifier(const QString& Name)
{
    QString inner = Name;
    // Doubling an inner quote keeps it from ending the identifier: A"B becomes "A""B". Letter case
    // is kept as well, and SQL compares quoted names exactly, so the caller must pass the name in
    // the case the server stores.
    inner.replace(u'"', u"\"\""_s);
    return u'"' + inner + u'"';
}

// Only builds the text; running the statements is left to the caller. For row 0, privilege 0 and
// grantee ANNA it returns the single statement GRANT select ON COMMODITYL0 TO "ANNA".
QStringList GrantStatements(int ObjectRow, int Privilege, const QString& Grantee, bool Grant)
{
    QStringList statements;
    // An index outside the tables gives an empty list, so a caller looping over the result simply
    // runs nothing.
    if (ObjectRow < 0 || ObjectRow >= int(RightsObjects.size()) || Privilege < 0 || Privilege > 4)
        return statements;
    const QString word = QString::fromUtf16(PrivilegeWords[Privilege]);
    // Firebird needs the word PROCEDURE before a procedure's name, while a table may be named
    // directly; hence the empty string for the other four privileges.
    const QString kind = Privilege == 4 ? u"PROCEDURE "_s : QString();
    const QStringList objects =
        QString::fromUtf16(RightsObjects[ObjectRow].Objects).split(u';', Qt::SkipEmptyParts);
    for (const QString& object : objects) {
        // All four values go into one arg call, which fills the places in a single pass. With
        // chained calls, a grantee containing "%1" would itself be taken for a place to fill.
        statements << (Grant ? u"GRANT %1 ON %2%3 TO %4"_s : u"REVOKE %1 ON %2%3 FROM %4"_s)
                          .arg(word, kind, object.trimmed(), QuotedIdentifier(Grantee));
    }
    return statements;
}

QStringList InitialPrivilegeStatements(const QString& Grantee)
{
    // These 35 names are the table rows of RightsObjects except DEALERSHIP_LOG and USERPROFILE,
    // which get wider rights below. The list is separate from that table, so a new table has to be
    // added in both places.
    static const QStringList readable{u"COMMODITY"_s,        u"COMMODITYDETAILS"_s,
                                      u"COMMODITYL0"_s,      u"COMMODITYL1"_s,
                                      u"COMMODITYL2"_s,      u"CUSTOMER"_s,
                                      u"CUSTOMERL1"_s,       u"DEALERSHIP01"_s,
                                      u"DEALERSHIP02"_s,     u"DEALERSHIP03"_s,
                                      u"DEALERSHIP04"_s,     u"DEPOT"_s,
                                      u"DISCOUNTCATEGORY"_s, u"ORDERMONEY"_s,
                                      u"ORDERLISTREQUEST"_s, u"ORDERCONTENTREQUEST"_s,
                                      u"EXCHANGE"_s,         u"INVOICE01"_s,
                                      u"INVOICE02"_s,        u"INVOICE03"_s,
                                      u"INVOICE04"_s,        u"OPTIONS"_s,
                                      u"ORDERCONTENT"_s,     u"ORDERLIST"_s,
                                      u"REMAINDER"_s,        u"REMAINDERCROSS"_s,
                                      u"REPORT"_s,           u"REPORTL1"_s,
                                      u"REPORTL2"_s,         u"SUPPLIER"_s,
                                      u"SUPPLYCATEGORY"_s,   u"SYSTEMREPORT"_s,
                                      u"INVENTORYLIST"_s,    u"INVENTORYDATA"_s,
                                      u"DISCOUNTCUSTOMER"_s};
    const QString to = QuotedIdentifier(Grantee);
    QStringList statements;
    for (const QString& object : readable)
        statements << u"GRANT SELECT ON %1 TO %2"_s.arg(object, to);
    // A user may add events to the journal but gets no right here to change or delete them,
    // whereas the profile table is fully open. Execute on the procedures is not part of the
    // initial set.
    statements << u"GRANT SELECT, INSERT ON DEALERSHIP_LOG TO %1"_s.arg(to)
               << u"GRANT ALL ON USERPROFILE TO %1"_s.arg(to);
    return statements;
}
