/*
 * Checks what leaves a grid as data: the table built by exportTable(), the CSV written from it,
 * and the search offered by locateTarget(). The fixture fills a small model in which a cell
 * carries a raw value and a display text separately, so a test can tell which of the two was used.
 * Hidden, moved and selected state is set on the grid first, since the results are expected to
 * reflect it. The CSV is read back by parseCsv(), a small independent reader, so the comparison
 * does not depend on the writer's exact quoting.
 */
#include <QDate>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include "tests/platform/grid/GridTestMain.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridLocate.h"
#include "platform/grid/GridRoles.h"
#include "platform/grid/export/ExportFormat.h"

using namespace Qt::StringLiterals;
using namespace vorta::grid;

namespace {

// Rows of a document: a date, a name with a separator and a quote, an amount, a colour mark.
class GridExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vorta::test::widgetApp();
        const QStringList fields{u"IDDATE"_s, u"TEXT"_s, u"AMOUNT"_s, u"IDCOLOR"_s};
        model.setColumnCount(4);
        for (int c = 0; c < 4; ++c)
            model.setHeaderData(c, Qt::Horizontal, fields.at(c), FieldNameRole);
        addRow(QDate(2004, 2, 1), u"Кабель; \"медный\""_s, 12.5, 0);
        addRow(QDate(2004, 2, 3), u"Шнур"_s, 3.25, 1);
        addRow(QDate(2004, 2, 5), u"Провод"_s, QVariant(), 0);
        GridColumn color(u"IDCOLOR"_s, u"Тип"_s);
        // The two lists pair up by position: key "0" shows as the first text and key "1" as the
        // second.
        color.pickList = QStringList{u"Красный"_s, u"Синий"_s};
        color.keyList = QStringList{u"0"_s, u"1"_s};
        grid = std::make_unique<DBGrid>();
        // The bar in this title comes out as a space in exported headings, which both export tests
        // expect.
        grid->setColumns({GridColumn(u"IDDATE"_s, u"Документ|Дата"_s),
                          GridColumn(u"TEXT"_s, u"Название"_s),
                          GridColumn(u"AMOUNT"_s, u"Сумма"_s), color});
        grid->setModel(&model);
    }

    void addRow(const QDate& date, const QString& text, const QVariant& amount, int color)
    {
        // The count before the insertion is the index of the new row.
        const int r = model.rowCount();
        model.insertRow(r);
        // Stores the typed value under RawValueRole and the text as display text. An invalid
        // amount gets an empty text; others are printed with two decimals in the default locale.
        auto set = [&](int c, const QVariant& raw, const QString& shown) {
            auto* item = new QStandardItem(shown);
            item->setData(raw, RawValueRole);
            model.setItem(r, c, item);
        };
        set(0, date, date.toString(u"dd.MM.yyyy"_s));
        set(1, text, text);
        set(2, amount, amount.isNull() ? QString() : QLocale().toString(amount.toDouble(), 'f', 2));
        set(3, color, QString::number(color));
    }

    void selectRows(const QList<int>& rows)
    {
        // Select without a clearing flag adds to the selection, so the rows pile up across the
        // loop, and Rows widens a single index to its whole row.
        for (int r : rows)
            grid->selectionModel()->select(model.index(r, 0), QItemSelectionModel::Select
                                                                  | QItemSelectionModel::Rows);
    }

    QStandardItemModel model;
    std::unique_ptr<DBGrid> grid;
};

TEST_F(GridExportTest, SelectedRowsWithVisibleColumnsTypedValuesAndShownText)
{
    grid->setColumnVisible(1, false);
    // With TEXT hidden and AMOUNT moved to the front, the expected order is AMOUNT, IDDATE,
    // IDCOLOR.
    grid->moveColumn(2, 0);
    // Selected last row first on purpose: the table must list row 0 before row 2 whatever the
    // order of selection.
    selectRows({2, 0});
    const auto table = exportTable(*grid, true);
    ASSERT_EQ(table.columns.size(), 3);
    EXPECT_EQ(table.columns.at(0).title, u"Сумма"_s);
    EXPECT_EQ(table.columns.at(1).title, u"Документ Дата"_s);
    EXPECT_EQ(table.columns.at(2).title, u"Тип"_s);
    ASSERT_EQ(table.rows.size(), 2) << "selected rows only, in grid order";
    EXPECT_EQ(table.cell(0, 0).value, QVariant(12.5));
    EXPECT_EQ(table.cell(0, 0).text, u"12,50"_s);
    EXPECT_EQ(table.cell(0, 1).value, QVariant(QDate(2004, 2, 1)));
    EXPECT_EQ(table.cell(0, 2).text, u"Красный"_s);
    EXPECT_FALSE(table.cell(0, 2).value.isValid()) << "a pick list exports its text";
    EXPECT_FALSE(table.cell(1, 0).value.isValid()) << "null amount";
    EXPECT_TRUE(table.cell(1, 0).text.isEmpty());

    // With false the selection no longer limits the rows, so all three come out.
    EXPECT_EQ(exportTable(*grid, false).rows.size(), 3);
}

// Splits CSV text written by any writer that follows the usual quoting rules.
QList<QStringList> parseCsv(const QString& text, QChar separator)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    // True between an opening quote and its closing one; separators and line breaks met meanwhile
    // are ordinary text.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            // A doubled quote inside quotes stands for one. In "Кабель; ""медный""" the final
            // three quotes give one literal quote and then the closing one. The pair must be
            // tested before the single quote, or the cell would close too early.
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == separator) {
            row << cell;
            cell.clear();
        } else if (ch == u'\n' || ch == u'\r') {
            // Takes CR LF as one line break; counting both characters would add an empty row.
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else {
            cell += ch;
        }
    }
    // Saves a last row that has no line break after it. When the text does end with a break, both
    // parts are empty and no extra row appears.
    if (!cell.isEmpty() || !row.isEmpty())
        rows << (row << cell);
    return rows;
}

TEST_F(GridExportTest, CsvOfTheSelectionReadsBackCellForCell)
{
    selectRows({0, 1});
    const QByteArray bytes = vorta::gridexport::TableExporter::write(
        vorta::gridexport::ExportFormat::Csv, exportTable(*grid, true));
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left after decoding would stick to the first title and spoil the header
    // comparison.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Judged by the header line alone, whose titles hold neither character. The first data row has
    // a semicolon inside its text and could mislead the choice.
    const QChar separator = text.section(u'\n', 0, 0).contains(u';') ? u';' : u',';
    const QList<QStringList> rows = parseCsv(text, separator);
    // One header row and the two selected ones.
    ASSERT_EQ(rows.size(), 3) << text.toStdString();
    EXPECT_EQ(rows.at(0), (QStringList{u"Документ Дата"_s, u"Название"_s, u"Сумма"_s, u"Тип"_s}));
    EXPECT_EQ(rows.at(1).at(1), u"Кабель; \"медный\""_s);
    EXPECT_EQ(rows.at(1).at(3), u"Красный"_s);
    EXPECT_EQ(rows.at(2).at(1), u"Шнур"_s);
    EXPECT_EQ(rows.at(2).at(3), u"Синий"_s);
}

TEST_F(GridExportTest, LocateTargetOffersVisibleColumnsAndMovesToTheFirstMatch)
{
    grid->setColumnVisible(0, false);
    grid->setCurrentIndex(model.index(0, 2));
    auto target = locateTarget(*grid);
    ASSERT_EQ(target.fields.size(), 3);
    EXPECT_EQ(target.fields.at(0).name, u"TEXT"_s);
    EXPECT_EQ(target.currentField, u"AMOUNT"_s);

    using Match = vorta::widgets::LocateOptions::Match;
    struct Case
    {
        QString field;
        QString value;
        Match match;
        int expectedRow; // -1: not found
    };
    // Lower-case "шн" has to find "Шнур", so case is ignored by default. "вод" sits at the end of
    // "Провод" and matches only with Anywhere. "синий" is the pick list's text for key 1, so the
    // search goes by what is shown. An unknown field finds nothing.
    const QList<Case> cases{
        {u"TEXT"_s, u"шн"_s, Match::Start, 1},
        {u"TEXT"_s, u"вод"_s, Match::Anywhere, 2},
        {u"TEXT"_s, u"вод"_s, Match::Start, -1},
        {u"IDCOLOR"_s, u"синий"_s, Match::Whole, 1},
        {u"NOFIELD"_s, u"x"_s, Match::Start, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from row 0, so a hit has to move the cursor and a miss has to leave it
        // there.
        grid->setCurrentIndex(model.index(0, 1));
        vorta::widgets::LocateOptions options;
        options.match = c.match;
        const bool found = target.locate(c.field, c.value, options);
        EXPECT_EQ(found, c.expectedRow >= 0) << c.value.toStdString();
        EXPECT_EQ(grid->currentIndex().row(), found ? c.expectedRow : 0) << c.value.toStdString();
    }
}

} // namespace
