/*
 * Keeps one demo database open for the tests and supplies what they start from: a context, a small
 * template and a one-value select. The connection is made by the first suite and stays in the
 * statics until release(), so scalar() and context() depend on SetUpTestSuite() having run.
 */
#include "tests/platform/reportdesigner/DesignerFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Script.h"

namespace vorta::test {

TestDatabase* DesignerFixture::s_database = nullptr;
db::Database* DesignerFixture::s_db = nullptr;

void DesignerFixture::SetUpTestSuite()
{
    // GoogleTest calls this for each suite built on the fixture; later calls keep the existing
    // connection.
    if (s_database)
        return;
    s_database = new TestDatabase(TestDatabase::Content::Demo);
    s_db = s_database->connect().release();
}

void DesignerFixture::release()
{
    // The connection goes before the database it was opened on. Null pointers make a second call
    // harmless.
    if (s_db)
        s_db->close();
    delete s_db;
    s_db = nullptr;
    delete s_database;
    s_database = nullptr;
}

QVariant DesignerFixture::scalar(const QString& sql)
{
    db::Transaction tr(*s_db, {QStringLiteral("read"), QStringLiteral("read_committed")});
    db::Query q(*s_db, tr);
    q.setSql(sql);
    q.exec();
    // No row gives an invalid QVariant. The value is taken before the commit.
    const QVariant v = q.next() ? q.value(0) : QVariant();
    tr.commit();
    return v;
}

report::designer::DesignContext DesignerFixture::context()
{
    report::designer::DesignContext c;
    c.database = s_db;
    c.functions = {{QStringLiteral("Параметры приложения"), QStringLiteral("GetAppValue"),
                    QStringLiteral("GetAppValue(<Value>)/Значение из текущего модуля")}};
    c.valueFunction = QStringLiteral("GETAPPVALUE");
    return c;
}

report::Template DesignerFixture::depotList()
{
    report::Template t;
    t.queries.append({QStringLiteral("Depots"),
                      QStringLiteral("select IDKEY, TEXT from DEPOT order by IDKEY"),
                      {},
                      {}});
    report::Band band;
    band.kind = report::Band::Kind::MasterData;
    band.name = QStringLiteral("MasterData1");
    band.query = QStringLiteral("Depots");
    // Leaves 10 units below the text, which is 50 high; the drag tests rely on these sizes.
    band.height = 60;
    report::ReportObject o;
    o.name = QStringLiteral("Text1");
    o.x = 0;
    o.y = 0;
    o.width = 500;
    o.height = 50;
    o.text = QStringLiteral("[Depots.TEXT]");
    band.objects.append(o);
    t.bands.append(band);
    return t;
}

std::string DesignerFixture::problems(const ui::Script& script)
{
    QStringList lines = script.problems();
    lines += script.texts();
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace vorta::test
