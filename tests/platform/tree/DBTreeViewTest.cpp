/*
 * Drives a DBTreeView over three linked data sets and checks that tree and data follow each other.
 * SetUp fills and links the sets and hands them to the tree as levels. Expanding a node then reads
 * rows of the next level, and selecting one moves the data sets along its path. In the other
 * direction, a locate or refresh on a data set reaches the tree, in several tests only after
 * processEvents() has run. The layout tests at the end need no data: they pass font and colour
 * through a section of an in-memory IniFile.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "tests/platform/grid/GridTestMain.h"
#include "tests/platform/grid/TableDataSet.h"
#include "platform/settings/IniFile.h"
#include "platform/tree/DBTreeView.h"

using namespace Qt::StringLiterals;
using vorta::db::FieldType;
using vorta::test::TableDataSet;
using vorta::tree::DBTreeView;
using vorta::tree::LabelTemplate;

namespace {

// Customer groups over customers over orders, each level a detail of the one above.
class DBTreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because no widget can be made without a QApplication.
        vorta::test::widgetApp();
        // Group 30 has no customers, which gives the tests a node that expands to nothing.
        groups = std::make_unique<TableDataSet>(
            u"CustomerL1"_s,
            QList<TableDataSet::Column>{{u"IDKEY"_s, FieldType::Integer},
                                        {u"TEXT"_s, FieldType::String}},
            QList<QVariantList>{{10, u"Оптовые"_s}, {20, u"Розница"_s}, {30, u"Пустая"_s}});
        // The second column holds the group: customers 1 and 2 belong to group 10, customer 3 to
        // group 20.
        customers = std::make_unique<TableDataSet>(
            u"Customer"_s,
            QList<TableDataSet::Column>{{u"IDKEY"_s, FieldType::Integer},
                                        {u"IDCUSTOMERL1"_s, FieldType::Integer},
                                        {u"TEXT"_s, FieldType::String},
                                        {u"CITY"_s, FieldType::String}},
            QList<QVariantList>{{1, 10, u"Альфа"_s, u"Киев"_s},
                                {2, 10, u"Бета"_s, u"Львов"_s},
                                {3, 20, u"Гамма"_s, u"Одесса"_s}});
        // Orders 17 and 18 belong to customer 2 and order 19 to customer 3; customer 1 has none.
        orders = std::make_unique<TableDataSet>(
            u"OrderList"_s,
            QList<TableDataSet::Column>{{u"IDKEY"_s, FieldType::Integer},
                                        {u"IDCUSTOMER"_s, FieldType::Integer},
                                        {u"IDNO"_s, FieldType::String}},
            QList<QVariantList>{{100, 2, u"17"_s}, {101, 2, u"18"_s}, {102, 3, u"19"_s}});
        // Masters are opened from the top down, and a detail is linked before it is opened itself.
        groups->open();
        customers->linkTo(groups.get(), u"IDKEY"_s, u"IDCUSTOMERL1"_s);
        customers->open();
        orders->linkTo(customers.get(), u"IDKEY"_s, u"IDCUSTOMER"_s);
        orders->open();
        tree = std::make_unique<DBTreeView>();
        // A template is either a bare field name or a text in which quoted names are replaced by
        // field values: "TEXT" ("CITY") gives Альфа (Киев). The number is the level's image, read
        // back later through ImageRole.
        tree->setLevels({{groups.get(), LabelTemplate(u"TEXT"_s), 32},
                         {customers.get(), LabelTemplate(u"\"TEXT\" (\"CITY\")"_s), 48},
                         {orders.get(), LabelTemplate(u"Заказ № \"IDNO\""_s), 38}});
    }

    QStandardItemModel* model() const { return tree->treeModel(); }
    // Walks down by row numbers: {0, 1} is the second child of the first top node, and an empty
    // path is the root. Children exist only after their parent was read, so expand the nodes above
    // first; a missing step gives an invalid index, from which the next step would start again at
    // the root.
    QModelIndex node(std::initializer_list<int> path) const
    {
        QModelIndex index;
        for (int row : path)
            index = model()->index(row, 0, index);
        return index;
    }
    QStringList labels(const QModelIndex& parent) const
    {
        QStringList texts;
        for (int r = 0; r < model()->rowCount(parent); ++r)
            texts << model()->index(r, 0, parent).data().toString();
        return texts;
    }

    // Members are destroyed in reverse order: the tree goes before the data sets it points to, and
    // a detail before its master.
    std::unique_ptr<TableDataSet> groups;
    std::unique_ptr<TableDataSet> customers;
    std::unique_ptr<TableDataSet> orders;
    std::unique_ptr<DBTreeView> tree;
};

TEST_F(DBTreeViewTest, ExpandingReadsChildrenFromTheNextLevel)
{
    EXPECT_EQ(labels({}), (QStringList{u"Оптовые"_s, u"Розница"_s, u"Пустая"_s}));
    // Expands the second group before the first, so the rows must come from the node's own record
    // and not from wherever the data sets happen to stand.
    tree->expand(node({1}));
    EXPECT_EQ(labels(node({1})), (QStringList{u"Гамма (Одесса)"_s}));
    tree->expand(node({0}));
    EXPECT_EQ(labels(node({0})), (QStringList{u"Альфа (Киев)"_s, u"Бета (Львов)"_s}));
    tree->expand(node({0, 1}));
    EXPECT_EQ(labels(node({0, 1})), (QStringList{u"Заказ № 17"_s, u"Заказ № 18"_s}));
    tree->expand(node({2}));
    EXPECT_EQ(model()->rowCount(node({2})), 0) << "a group without customers";
    EXPECT_EQ(node({0, 1}).data(DBTreeView::ImageRole).toInt(), 48);
}

TEST_F(DBTreeViewTest, SelectingANodeMovesEveryDataSetOfItsPath)
{
    // Set up before the expands, so the single signal counted below also shows that expanding a
    // node does not report a selection.
    QSignalSpy selected(tree.get(), &DBTreeView::nodeSelected);
    tree->expand(node({0}));
    tree->expand(node({1}));
    tree->setCurrentIndex(node({0, 1}));
    EXPECT_EQ(groups->value(u"IDKEY"_s).toInt(), 10);
    EXPECT_EQ(customers->value(u"TEXT"_s).toString(), u"Бета"_s);
    // The two orders are 17 and 18. The order level was not expanded, so the data set follows its
    // master and not the tree's nodes.
    EXPECT_EQ(orders->recordCount(), 2) << "the detail follows the selected customer";
    ASSERT_EQ(selected.size(), 1);
    // The first signal argument is the level, counted from 0: 1 is a customer.
    EXPECT_EQ(selected.at(0).at(0).toInt(), 1);
    EXPECT_EQ(tree->currentLevel(), 1);
    EXPECT_EQ(tree->currentDataSet(), customers.get());

    // Moves to another branch, so group, customer and orders all have to change in one step.
    tree->setCurrentIndex(node({1, 0}));
    EXPECT_EQ(groups->value(u"IDKEY"_s).toInt(), 20);
    EXPECT_EQ(customers->value(u"TEXT"_s).toString(), u"Гамма"_s);
    EXPECT_EQ(orders->value(u"IDNO"_s).toString(), u"19"_s);
}

TEST_F(DBTreeViewTest, ExpandingAnotherNodeKeepsTheDataSetsOnTheSelection)
{
    tree->expand(node({0}));
    tree->setCurrentIndex(node({0, 0}));
    // Reading the customers of group 20 needs the data sets to stand on that group for a moment.
    // They must be back on group 10 and its selected customer afterwards, or an edit would hit the
    // wrong record.
    tree->expand(node({1}));
    EXPECT_EQ(groups->value(u"IDKEY"_s).toInt(), 10);
    EXPECT_EQ(customers->value(u"TEXT"_s).toString(), u"Альфа"_s);
}

TEST_F(DBTreeViewTest, AnExpandFilterKeepsTheUsersNodesClosedButNotTheTreesOwn)
{
    // Lets a node open only when it is the current one, so the same expand() call fails before the
    // selection below and succeeds after it.
    tree->setExpandFilter(
        [this](const QModelIndex& index) { return index == tree->currentIndex(); });
    tree->expand(node({1}));
    EXPECT_FALSE(tree->isExpanded(node({1})));
    EXPECT_EQ(customers->value(u"IDCUSTOMERL1"_s).toInt(), 10) << "nothing was read for it";
    tree->setCurrentIndex(node({1}));
    tree->expand(node({1}));
    EXPECT_TRUE(tree->isExpanded(node({1})));
    EXPECT_EQ(labels(node({1})), (QStringList{u"Гамма (Одесса)"_s}));
    // The tree opens the path of a record it selects by itself.
    ASSERT_TRUE(groups->locate(u"IDKEY"_s, 10));
    // The argument stops the selection at level 1, a customer of group 10. Its parent has to open
    // although the filter would refuse it: the current node until now was group 20.
    tree->selectCurrent(1);
    EXPECT_TRUE(tree->isExpanded(node({0})));
}

TEST_F(DBTreeViewTest, TreeFollowsALocateAndNewRows)
{
    ASSERT_TRUE(groups->locate(u"IDKEY"_s, 20));
    // The tree follows a moved data set from the event loop, so the selection can be checked only
    // after the pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(tree->currentIndex(), node({1})) << "moving the data set selects its node";
    ASSERT_TRUE(customers->locate(u"IDKEY"_s, 3));
    // Without a level the call goes down to the deepest record: group 20, customer 3, order 19. It
    // selects at once, with no events processed in between.
    tree->selectCurrent();
    EXPECT_EQ(tree->currentIndex().data().toString(), u"Заказ № 19"_s) << "as deep as it goes";

    groups->append();
    groups->setValue(u"IDKEY"_s, 40);
    groups->setValue(u"TEXT"_s, u"Новая"_s);
    groups->post();
    // A posted record shows in the tree directly, both as a new node here and as a changed label
    // below.
    EXPECT_EQ(labels({}).last(), u"Новая"_s);

    groups->setCurrentRow(0);
    groups->edit();
    groups->setValue(u"TEXT"_s, u"Оптовики"_s);
    groups->post();
    EXPECT_EQ(labels({}).first(), u"Оптовики"_s);
}

TEST_F(DBTreeViewTest, LocateTargetSearchesTheSelectedLevel)
{
    tree->expand(node({0}));
    tree->setCurrentIndex(node({0, 0}));
    auto target = tree->locateTarget();
    EXPECT_EQ(target.currentField, u"TEXT"_s);
    ASSERT_FALSE(target.fields.isEmpty());
    vorta::widgets::LocateOptions options;
    // With default options a part of the text in another case is enough: "льв" finds Львов, the
    // city of Бета. The search runs on the customers, the level of the selected node.
    EXPECT_TRUE(target.locate(u"CITY"_s, u"льв"_s, options));
    QApplication::processEvents();
    EXPECT_EQ(customers->value(u"TEXT"_s).toString(), u"Бета"_s);
    EXPECT_EQ(tree->currentIndex(), node({0, 1}));
}

} // namespace

namespace {

TEST_F(DBTreeViewTest, ImagesComeFromTheLevelOrTheRecord)
{
    // Customers of Lviv get their own picture; others keep their level's.
    tree->setImageHook([](int level, const vorta::db::AbstractDataSet& ds, int row) {
        if (level == 1 && ds.displayText(row, ds.fieldIndex(u"CITY"_s)) == u"Львов"_s)
            return 57;
        return -1;
    });
    // The top nodes were built in SetUp before the hook was set; a reload builds them with it.
    tree->reload();
    tree->expand(node({0}));
    EXPECT_EQ(node({0}).data(DBTreeView::ImageRole).toInt(), 32);
    EXPECT_EQ(node({0, 0}).data(DBTreeView::ImageRole).toInt(), 48);
    EXPECT_EQ(node({0, 1}).data(DBTreeView::ImageRole).toInt(), 57);
    EXPECT_FALSE(node({0, 1}).data(Qt::DecorationRole).value<QIcon>().isNull());
    tree->setCurrentIndex(node({0, 1}));
    EXPECT_EQ(tree->currentImage(), 57);
}

} // namespace

namespace {

TEST_F(DBTreeViewTest, ARefreshKeepsOpenNodesAndTheSelection)
{
    tree->expand(node({0}));
    tree->expand(node({0, 1}));
    tree->setCurrentIndex(node({0, 1, 1}));
    // Created after the selection was made, so it counts only what the refresh causes.
    QSignalSpy selected(tree.get(), &DBTreeView::nodeSelected);

    groups->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(tree->isExpanded(node({0})));
    EXPECT_TRUE(tree->isExpanded(node({0, 1})));
    // The nodes are read again, so indexes taken before the refresh are of no use; node() looks
    // the path up anew. The record values below show that the data sets returned to the same path
    // too.
    EXPECT_EQ(tree->currentIndex(), node({0, 1, 1}));
    EXPECT_EQ(tree->currentIndex().data().toString(), u"Заказ № 18"_s);
    EXPECT_EQ(customers->value(u"TEXT"_s).toString(), u"Бета"_s);
    EXPECT_EQ(orders->value(u"IDNO"_s).toString(), u"18"_s);
    EXPECT_EQ(selected.size(), 0) << "the same record stays selected";

    // A customer that is gone takes its open node and the selection with it.
    customers->sourceRows().removeLast();
    customers->sourceRows().removeAt(1);
    groups->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(tree->isExpanded(node({0})));
    EXPECT_EQ(labels(node({0})), (QStringList{u"Альфа (Киев)"_s}));
    // The nearest node of the old path that still exists is chosen, not the neighbour Альфа.
    EXPECT_EQ(tree->currentIndex(), node({0})) << "the selection moves up to the group";
}

// The font and colour given to a tree come back on a fresh tree of the same name; what the user
// never set stays the style's, and two trees of one section keep apart.
TEST(DBTreeViewLayoutTest, FontAndColourComeBackFromTheSettingsSection)
{
    vorta::test::widgetApp();
    QFont chosen(u"DejaVu Serif"_s, 15);
    chosen.setBold(true);
    const QColor yellow(u"#ffffc0"_s);
    struct Case
    {
        const char* name;
        bool setFont;
        bool setColor;
    };
    const Case cases[] = {
        {"font and colour", true, true},
        {"font only", true, false},
        {"colour only", false, true},
        {"neither", false, false},
    };
    const QString section = u"Каталог товаров"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorta::settings::IniFile ini;
        // Left untouched as the measure for what the style gives, so the test does not depend on
        // the fonts or colours of the machine.
        DBTreeView plain;
        {
            DBTreeView tree;
            tree.setObjectName(u"CatalogTree"_s);
            if (c.setFont)
                tree.setFont(chosen);
            if (c.setColor) {
                QPalette palette = tree.palette();
                palette.setColor(QPalette::Base, yellow);
                tree.setPalette(palette);
            }
            tree.saveLayout(ini, section);
            DBTreeView other; // a second tree of the window, left as it is
            other.setObjectName(u"DepotTree"_s);
            // Saves into the same section under its own object name. Had it written its default
            // look, or a key without the name, the restores below would pick that up.
            other.saveLayout(ini, section);
        }
        DBTreeView again;
        again.setObjectName(u"CatalogTree"_s);
        // The result tells whether anything was restored, so one of the two settings is enough for
        // true.
        EXPECT_EQ(again.restoreLayout(ini, section), c.setFont || c.setColor);
        EXPECT_EQ(again.font(), c.setFont ? chosen : plain.font());
        EXPECT_EQ(again.palette().color(QPalette::Base),
                  c.setColor ? yellow : plain.palette().color(QPalette::Base));
        // Comparing fonts would not notice a default font set explicitly. Such a font sets this
        // attribute, and the tree would no longer follow a change of its parent's or the
        // application's font.
        EXPECT_EQ(again.testAttribute(Qt::WA_SetFont), c.setFont)
            << "an unset font stays inherited";

        DBTreeView other;
        other.setObjectName(u"DepotTree"_s);
        EXPECT_FALSE(other.restoreLayout(ini, section));
        EXPECT_EQ(other.font(), plain.font());
        EXPECT_EQ(other.palette().color(QPalette::Base), plain.palette().color(QPalette::Base));
    }
}

TEST(DBTreeViewLayoutTest, DamagedValuesAreIgnored)
{
    vorta::test::widgetApp();
    vorta::settings::IniFile ini;
    // One value is empty and the other is a word that names no colour. Both must be passed over,
    // with false as the result and the style's look unchanged.
    ini.setText(u"[Склад]\nTree.Font=\nTree.Color=зелёный\n"_s);
    DBTreeView plain;
    DBTreeView tree;
    EXPECT_FALSE(tree.restoreLayout(ini, u"Склад"_s));
    EXPECT_EQ(tree.font(), plain.font());
    EXPECT_EQ(tree.palette().color(QPalette::Base), plain.palette().color(QPalette::Base));
}

} // namespace
