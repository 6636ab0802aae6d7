#include "client/admin/UJornalForm.h"
#include "client/data/UFAppDM.h"
#include "client/shell/USystemDM.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/tree/DBTreeView.h"
#include "platform/ui/Script.h"
#include "platform/widgets/PeriodPicker.h"
#include "tests/platform/grid/GridTestMain.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using vorta::test::TestDatabase;

namespace {

// The journal window over a fresh database whose journal holds events of two users, IVANOV
// and PETROVA, in every document kind, logged in as the user the test chooses.
class JornalTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        vorta::test::widgetApp();
        database = new TestDatabase(TestDatabase::Content::Schema);
        // A user allowed to read the journal but not to empty it.
        Exec({u"GRANT SELECT ON DEALERSHIP_LOG TO CLERK"_s, u"GRANT SELECT ON OPTIONS TO CLERK"_s});
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }

    void SetUp() override
    {
        Exec({u"DELETE FROM DEALERSHIP_LOG"_s});
        QStringList events;
        for (const QString& user : {u"IVANOV"_s, u"PETROVA"_s}) {
            for (const QString& kind : TJornalForm::DocumentKinds())
                events << Event(user, kind, u"2026-03-01 10:00:00"_s, user + u' ' + kind);
        }
        // The edges of a day: both midnights and the last instant of 1 March.
        events << Event(u"IVANOV"_s, u"Приход"_s, u"2026-03-01 00:00:00"_s, u"полночь 1"_s)
               << Event(u"IVANOV"_s, u"Приход"_s, u"2026-03-01 23:59:59.9990"_s, u"конец 1"_s)
               << Event(u"IVANOV"_s, u"Приход"_s, u"2026-03-02 00:00:00"_s, u"полночь 2"_s);
        Exec(events);
    }
    void TearDown() override
    {
        form.reset();
        appDM.reset();
        systemDM.reset();
    }

    static QString Event(const QString& user, const QString& kind, const QString& at,
                         const QString& text)
    {
        return u"INSERT INTO DEALERSHIP_LOG (IDDATELOG, IDUSERNAME, IDUPDATENAME, IDTABLE, "
               "DISCRIPTION) VALUES ('%1', '%2', 'Правка', '%3', '%4')"_s.arg(at, user, kind, text);
    }

    static void Exec(const QStringList& statements)
    {
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"write"_s});
        vorta::db::Query q(*db, tr);
        for (const QString& s : statements) {
            q.setSql(s);
            q.exec();
        }
        tr.commit();
    }

    static int Count()
    {
        auto db = database->connect();
        vorta::db::Transaction tr(*db, {u"read"_s});
        vorta::db::Query q(*db, tr);
        q.setSql(u"SELECT COUNT(*) FROM DEALERSHIP_LOG"_s);
        q.exec();
        q.next();
        return q.value(0).toInt();
    }

    void Open(const QString& user = u"SYSDBA"_s)
    {
        systemDM = std::make_unique<TSystemDM>(nullptr, programDir.path());
        appDM = std::make_unique<TFAppDM>(nullptr, programDir.path());
        appDM->FIBAppDB->setDatabaseName(database->connectionString());
        QStringList params = database->params();
        params.replaceInStrings(u"user_name=SYSDBA"_s, u"user_name="_s + user);
        appDM->FIBAppDB->setParams(params);
        appDM->FIBAppDB->open();
        form = std::make_unique<TJornalForm>(
            nullptr, TModuleContext{appDM.get(), systemDM.get(), nullptr, nullptr});
    }

    // Selects a user's node, or a kind under it; the tree reads the children on expanding.
    void Select(const QString& user, const QString& kind = {})
    {
        QStandardItemModel* model = form->JornalTree->treeModel();
        const QModelIndex userNode =
            model->match(model->index(0, 0), Qt::DisplayRole, user, 1, Qt::MatchExactly).value(0);
        ASSERT_TRUE(userNode.isValid()) << user.toStdString();
        form->JornalTree->setCurrentIndex(userNode);
        if (kind.isEmpty())
            return;
        form->JornalTree->expand(userNode);
        const QModelIndex kindNode =
            model->match(model->index(0, 0, userNode), Qt::DisplayRole, kind, 1, Qt::MatchExactly)
                .value(0);
        ASSERT_TRUE(kindNode.isValid()) << kind.toStdString();
        form->JornalTree->setCurrentIndex(kindNode);
    }

    QStringList Shown() const
    {
        QStringList texts;
        vorta::db::DataSet* j = form->Jornal;
        if (!j->isOpen())
            return texts;
        for (int row = 0; row < j->recordCount(); ++row)
            texts << j->value(row, j->fieldIndex(u"DISCRIPTION"_s)).toString();
        return texts;
    }

    static TestDatabase* database;
    QTemporaryDir programDir;
    std::unique_ptr<TSystemDM> systemDM;
    std::unique_ptr<TFAppDM> appDM;
    std::unique_ptr<TJornalForm> form;
};

TestDatabase* JornalTest::database = nullptr;

TEST_F(JornalTest, TreeListsJournalUsersAndFiveKindsAndPeriodStartsToday)
{
    Open();
    EXPECT_EQ(form->PeriodBox->start(), QDate::currentDate());
    EXPECT_EQ(form->PeriodBox->end(), QDate::currentDate());
    QStringList users;
    for (int row = 0; row < form->UserList->recordCount(); ++row)
        users << form->UserList->value(row, 1).toString().trimmed();
    // The embedded engine lists no server users: the journal's own names stand in.
    EXPECT_TRUE(users.contains(u"IVANOV"_s));
    EXPECT_TRUE(users.contains(u"PETROVA"_s));
    QStringList kinds;
    for (int row = 0; row < form->ModuleList->recordCount(); ++row)
        kinds << form->ModuleList->value(row, 1).toString();
    EXPECT_EQ(kinds, (QStringList{u"Приход"_s, u"Списание"_s, u"Перемещение"_s, u"Продажа"_s,
                                  u"Оплата"_s}));
}

TEST_F(JornalTest, KindShowsThatUsersEventsOfThatKindAndUserNodeEmptiesGrid)
{
    Open();
    form->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    for (const QString& user : {u"IVANOV"_s, u"PETROVA"_s}) {
        for (const QString& kind : TJornalForm::DocumentKinds()) {
            Select(user, kind);
            QStringList shown = Shown();
            if (user == u"IVANOV"_s && kind == u"Приход"_s)
                shown.removeIf([](const QString& t) { return t != u"IVANOV Приход"_s; });
            EXPECT_EQ(shown, QStringList{user + u' ' + kind}) << user.toStdString();
        }
        Select(user);
        EXPECT_FALSE(form->Jornal->isOpen());
        EXPECT_EQ(form->ElementEdit->text(), user);
    }
}

TEST_F(JornalTest, MidnightEventsFallOnTheirOwnDay)
{
    Open();
    struct Case
    {
        QDate start, end;
        QStringList shown;
    };
    const QList<Case> cases{
        {{2026, 3, 1}, {2026, 3, 1}, {u"полночь 1"_s, u"IVANOV Приход"_s, u"конец 1"_s}},
        {{2026, 3, 2}, {2026, 3, 2}, {u"полночь 2"_s}},
        {{2026, 2, 28}, {2026, 2, 28}, {}},
        {{2026, 3, 1},
         {2026, 3, 2},
         {u"полночь 1"_s, u"IVANOV Приход"_s, u"конец 1"_s, u"полночь 2"_s}}};
    Select(u"IVANOV"_s, u"Приход"_s);
    for (const Case& c : cases) {
        form->PeriodBox->setPeriod(c.start, c.end);
        EXPECT_EQ(Shown(), c.shown) << c.start.toString().toStdString();
    }
    // The description box follows the current row.
    form->PeriodBox->setPeriod(QDate(2026, 3, 2), QDate(2026, 3, 2));
    EXPECT_EQ(form->DiscriptionMemo->toPlainText(), u"полночь 2"_s);
}

TEST_F(JornalTest, DeleteAllAsksAndEmptiesTheWholeJournal)
{
    Open();
    form->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    Select(u"PETROVA"_s, u"Оплата"_s);
    const int before = Count();
    {
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::No);
        form->DeleteAll->trigger();
        EXPECT_EQ(script.texts(), QStringList{u"Очистить журнал?"_s});
    }
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(Shown().size(), 1);
    {
        vorta::ui::Script script;
        script.answer(vorta::ui::Button::Yes);
        form->DeleteAll->trigger();
        EXPECT_EQ(script.texts(), QStringList{u"Очистить журнал?"_s});
    }
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(JornalTest, WithoutTheDeleteRightTheServerSaysSoAndTheJournalStays)
{
    Open(u"CLERK"_s);
    const int before = Count();
    vorta::ui::Script script;
    script.answer(vorta::ui::Button::Yes).answer(vorta::ui::Button::Ok);
    form->DeleteAll->trigger();
    ASSERT_EQ(script.texts().size(), 2) << script.texts().join(u"|"_s).toStdString();
    EXPECT_TRUE(script.texts().at(1).startsWith(u"Ошибка! Сообщение сервера:\r"_s));
    EXPECT_TRUE(script.texts().at(1).contains(u"DEALERSHIP_LOG"_s, Qt::CaseInsensitive));
    EXPECT_EQ(Count(), before);
    EXPECT_FALSE(appDM->TrWrite->isActive());
}

TEST_F(JornalTest, Screenshot)
{
    Open();
    QDir().mkpath(QStringLiteral(VORTA_SCREENSHOT_DIR));
    QMainWindow window;
    QToolBar* toolBar = window.addToolBar(u"Tools"_s);
    form->setParent(&window);
    window.setCentralWidget(form.get());
    form->Activate(toolBar);
    window.resize(1366, 700);
    window.show();
    form->PeriodBox->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 1));
    Select(u"IVANOV"_s, u"Приход"_s);
    form->UpdateActions();
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(QStringLiteral(VORTA_SCREENSHOT_DIR) + u"/jornal.png"_s);
    form->Deactivate(toolBar);
    form->setParent(nullptr);
}

} // namespace
