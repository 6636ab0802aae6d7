/*
 * Builds the report designer window over a demo database and gives tests the means to read and
 * write that database and to walk the report tree. The database is made once for the suite, while
 * the settings, data modules and main window are built anew for each test and dropped in reverse
 * order. The SQL helpers work on connections of their own, so they see what the client has
 * committed and not its open edits. OpenModule fills the form pointer that SelectNode and
 * GridTexts go through, so it has to run first.
 */
#include "tests/client/designer/DesignerFixture.h"

#include "client/data/UFAppDM.h"
#include "client/reports/UReportDesighn.h"
#include "client/shell/UAppManagerDlg.h"
#include "client/shell/UMasterForm.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"

#include <QApplication>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace vorta::test {

TestDatabase* DesignerFixture::database = nullptr;

void DesignerFixture::SetUpTestSuite()
{
    clientApp();
    database = new TestDatabase(TestDatabase::Content::Demo);
}

void DesignerFixture::TearDownTestSuite()
{
    delete database;
    database = nullptr;
}

void DesignerFixture::SetUp()
{
    // The unit name and the row number must equal the ones OpenModule passes, or the main window
    // finds no class to open.
    TMasterForm::RegisterUnit<TReportDesighn>(u"MasterP3"_s, 1);
    TReportDesighn::RegisterRecordPages();
    env = std::make_unique<ClientEnv>();
    env->writeConnection(database->connectionString(), database->params());
    modules = std::make_unique<DataModules>(*env);
    TAppManagerDlg::InstallRecordDialog(FAppDM);
    master = std::make_unique<TMasterForm>();
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a client
    // without a connection.
    ASSERT_TRUE(FAppDM->IBConnect());
}

void DesignerFixture::TearDown()
{
    master.reset();
    modules.reset();
    env.reset();
}

namespace {

void Bind(db::Query& q, const QVariantList& params)
{
    // Values are bound by position and counted from 1: two values need ?P1 and ?P2 in the SQL.
    for (int i = 0; i < params.size(); ++i)
        q.setParam(u"P%1"_s.arg(i + 1), params.at(i));
}

} // namespace

QVariant DesignerFixture::Scalar(const QString& sql, const QVariantList& params)
{
    auto db = database->connect();
    db::Transaction tr(*db);
    db::Query q(*db, tr);
    q.setSql(sql);
    Bind(q, params);
    q.exec();
    // No row gives an invalid QVariant, which toInt reads as 0 and toByteArray as empty bytes.
    return q.next() ? q.value(0) : QVariant();
}

void DesignerFixture::Exec(const QString& sql, const QVariantList& params)
{
    auto db = database->connect();
    db::Transaction tr(*db);
    db::Query q(*db, tr);
    q.setSql(sql);
    Bind(q, params);
    q.exec();
    tr.commit();
}

QByteArray DesignerFixture::StoredForm(int key)
{
    return Scalar(u"select REPORTFORM from SYSTEMREPORT where IDKEY = ?P1"_s, {key}).toByteArray();
}

int DesignerFixture::AddSystemReport(const QString& unit, const QString& text, const QVariant& form)
{
    // Firebird generators stand outside transactions, so the key stays taken although Scalar does
    // not commit.
    const int key = Scalar(u"select gen_id(SYSTEMREPORTGEN, 1) from RDB$DATABASE"_s).toInt();
    Exec(
        u"insert into SYSTEMREPORT (IDKEY, TEXT, UNITNAME, REPORTFORM) values (?P1, ?P2, ?P3, ?P4)"_s,
        {key, text, unit, form});
    return key;
}

TReportDesighn* DesignerFixture::OpenModule()
{
    master->OpenModule(u"MasterP3"_s, 1);
    form = qobject_cast<TReportDesighn*>(master->CurrentWindow());
    QApplication::processEvents();
    return form;
}

QModelIndex DesignerFixture::SelectNode(const QStringList& path)
{
    QModelIndex node;
    for (int depth = 0; depth < path.size(); ++depth) {
        // The tree may be read again at every step (a family change): the path is walked anew.
        auto* model = form->ReportIndex->model();
        node = QModelIndex();
        for (int d = 0; d <= depth; ++d) {
            QModelIndex found;
            // The search stops at the first match, so of two siblings with one text the upper one
            // is taken.
            for (int r = 0; r < model->rowCount(node) && !found.isValid(); ++r) {
                if (model->index(r, 0, node).data().toString() == path.at(d))
                    found = model->index(r, 0, node);
            }
            if (!found.isValid()) {
                ADD_FAILURE() << "no node " << path.mid(0, d + 1).join(u'\\').toStdString();
                return {};
            }
            node = found;
        }
        form->ReportIndex->setCurrentIndex(node);
        QApplication::processEvents();
        if (depth + 1 < path.size()) {
            // Goes through currentIndex and not node, because the events after the selection may
            // have rebuilt the rows. The last node of the path is selected but not expanded.
            form->ReportIndex->expand(form->ReportIndex->currentIndex());
            QApplication::processEvents();
        }
    }
    return form->ReportIndex->currentIndex();
}

QStringList DesignerFixture::GridTexts() const
{
    QStringList texts;
    const db::DataSet* reports = form->GridDataSet();
    // A node without a list counts as having no rows, and the comparison with the grid is then
    // skipped.
    if (!reports || !reports->isOpen())
        return texts;
    const int text = reports->fieldIndex(u"TEXT"_s);
    for (int row = 0; row < reports->recordCount(); ++row)
        texts << reports->value(row, text).toString();
    // The grid shows exactly these rows.
    EXPECT_EQ(form->ReportGrid->model()->rowCount(), texts.size());
    return texts;
}

} // namespace vorta::test
