/*
 * Keeps one demo database and one connection to it in static members, and builds the templates and
 * template parts the report tests share. The first suite to start creates both; scalar and prepare
 * then work on that connection until release takes it down. The builders need no database and
 * return plain values that a test may change before it prepares them.
 */
#include "tests/platform/report/ReportFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace vorta::test {

TestDatabase* ReportFixture::s_database = nullptr;
db::Database* ReportFixture::s_db = nullptr;

// GoogleTest calls this once for each derived suite, but the static members belong to this base
// class, so later suites find the database already there and reuse it.
void ReportFixture::SetUpTestSuite()
{
    if (s_database)
        return;
    s_database = new TestDatabase(TestDatabase::Content::Demo);
    // Ownership leaves the smart pointer here; release() has to delete the connection.
    s_db = s_database->connect().release();
}

// The connection is closed and deleted before the database it is attached to. Both pointers are
// reset, so a second call finds nothing to do.
void ReportFixture::release()
{
    if (s_db)
        s_db->close();
    delete s_db;
    s_db = nullptr;
    delete s_database;
    s_database = nullptr;
}

// Each call reads in a short transaction of its own. A select without rows gives an invalid
// QVariant, which toInt() turns into 0. The value is taken before the commit ends the transaction
// the query ran in.
QVariant ReportFixture::scalar(const QString& sql)
{
    db::Transaction tr(database(), {QStringLiteral("read"), QStringLiteral("read_committed")});
    db::Query q(database(), tr);
    q.setSql(sql);
    q.exec();
    const QVariant v = q.next() ? q.value(0) : QVariant();
    tr.commit();
    return v;
}

report::PreparedReport ReportFixture::prepare(const report::Template& t)
{
    report::RunContext context;
    context.database = &database();
    return report::Engine::prepare(t, context);
}

report::Template ReportFixture::catalogueList()
{
    using report::Band;
    using report::ReportObject;
    report::Template t;
    // Sorting by L2.IDKEY first keeps the rows of a subgroup together; the group header below uses
    // that same key as its condition, so the two must change together.
    t.queries.append(
        {QStringLiteral("Items"),
         QStringLiteral("select L2.IDKEY as IDL2, L1.TEXT as GRP, L2.TEXT as SUBGROUP,\n"
                        "       D.CODEPRIVATE, D.TEXT, D.PRICEPRIVATE\n"
                        "from COMMODITYDETAILS D\n"
                        "join COMMODITY C on C.IDKEY = D.IDCOMMODITY\n"
                        "join COMMODITYL2 L2 on L2.IDKEY = C.IDCOMMODITYL2\n"
                        "join COMMODITYL1 L1 on L1.IDKEY = L2.IDCOMMODITYL1\n"
                        "order by L2.IDKEY, D.IDKEY"),
         {},
         {}});
    ReportObject title = text(0, 0, 1900, 70, QStringLiteral("Каталог товаров"));
    title.fontSize = 14;
    title.bold = true;
    ReportObject code = text(0, 80, 300, 50, QStringLiteral("Код"));
    ReportObject name = text(300, 80, 1200, 50, QStringLiteral("Наименование"));
    ReportObject price = text(1500, 80, 400, 50, QStringLiteral("Цена"));
    price.hAlign = ReportObject::HAlign::Right;
    // The loop changes the local objects, and the band receives copies of them, so this has to
    // come before the append. The three captions fill the width without gaps: 0 to 300, 300 to
    // 1500 and 1500 to 1900, and the data row uses the same columns.
    for (ReportObject* o : {&code, &name, &price}) {
        o->bold = true;
        o->frameLines = ReportObject::FrameBottom;
    }
    t.bands.append(band(Band::Kind::PageHeader, 140, {title, code, name, price}));
    Band group = band(Band::Kind::GroupHeader, 60,
                      {text(0, 5, 1900, 50, QStringLiteral("[Items.GRP] / [Items.SUBGROUP]"))});
    group.objects[0].bold = true;
    group.condition = QStringLiteral("Items.IDL2");
    t.bands.append(group);
    ReportObject rowPrice = text(1500, 0, 400, 45, QStringLiteral("[Items.PRICEPRIVATE]"));
    rowPrice.hAlign = ReportObject::HAlign::Right;
    rowPrice.displayFormat = QStringLiteral("0.00");
    Band data = band(Band::Kind::MasterData, 45,
                     {text(0, 0, 300, 45, QStringLiteral("[Items.CODEPRIVATE]")),
                      text(300, 0, 1200, 45, QStringLiteral("[Items.TEXT]")), rowPrice});
    data.query = QStringLiteral("Items");
    t.bands.append(data);
    // The same SUM stands here and in the summary band; the band it is printed in makes it a
    // subgroup's sum or the whole catalogue's.
    ReportObject groupSum = text(300, 0, 1600, 50,
                                 QStringLiteral("Итого по подгруппе [Items.SUBGROUP]: "
                                                "[FormatFloat('0.00', SUM(Items.PRICEPRIVATE))]"));
    groupSum.hAlign = ReportObject::HAlign::Right;
    groupSum.frameLines = ReportObject::FrameTop;
    t.bands.append(band(Band::Kind::GroupFooter, 70, {groupSum}));
    ReportObject total =
        text(300, 10, 1600, 55, QStringLiteral("Всего по каталогу: [SUM(Items.PRICEPRIVATE)]"));
    total.hAlign = ReportObject::HAlign::Right;
    total.bold = true;
    t.bands.append(band(Band::Kind::Summary, 70, {total}));
    ReportObject pageNo = text(0, 0, 1900, 45, QStringLiteral("Страница [PAGE#] из [TOTALPAGES#]"));
    pageNo.hAlign = ReportObject::HAlign::Center;
    t.bands.append(band(Band::Kind::PageFooter, 50, {pageNo}));
    return t;
}

// Word wrap is switched off, so a test that wants wrapped text must turn it on itself; properties
// not set here keep their defaults.
report::ReportObject ReportFixture::text(int x, int y, int width, int height,
                                         const QString& content)
{
    report::ReportObject o;
    o.kind = report::ReportObject::Kind::Text;
    o.x = x;
    o.y = y;
    o.width = width;
    o.height = height;
    o.text = content;
    o.wordWrap = false;
    return o;
}

report::Band ReportFixture::band(report::Band::Kind kind, int height,
                                 QList<report::ReportObject> objects)
{
    report::Band b;
    b.kind = kind;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

} // namespace vorta::test
