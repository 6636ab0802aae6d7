#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// What a warehouse document window of one kind (1 receipt, 2 write-off, 3 movement, 4 sale)
// differs in: its header and lines, the catalogue mode it takes goods from, its settings
// sections and the columns of its line grid. The four windows are one design over this table.

// How a line-grid column edits and sums.
enum TDealerShipColumnFlag : unsigned {
    ReadOnlyColumn = 1,
    SumColumn = 2,
    // Edited with a number spinner: non-negative prices and quantities.
    AmountColumn = 4,
    // Edited with a number spinner: a percentage, which may be negative.
    PercentColumn = 8,
};

// The fixed choices a column shows for its stored 0, 1.
enum class TDealerShipChoice { None, RightLeft, RedBlue, SoldReserved };

struct TDealerShipColumn
{
    const char16_t* Field;
    const char16_t* Title;
    unsigned Flags = 0;
    TDealerShipChoice Choice = TDealerShipChoice::None;
};

struct TDealerShipKind
{
    int Kind;
    const char16_t* ClassName;
    const char16_t* HeaderSql;
    const char16_t* LinesName;
    const char16_t* LinesSql;
    const char16_t* Table;
    const char16_t* Generator;
    // The header key column of a line.
    const char16_t* InvoiceField;
    std::vector<const char16_t*> Written;
    int CatalogMode;
    const char16_t* Section;
    const char16_t* CatalogSection;
    int HelpContext;
    std::vector<TDealerShipColumn> Columns;
    // Fields shown with "###,##0.00" (the others with "#,##0.00").
    std::vector<const char16_t*> WideFormat;
};

// The row of the kind 1..4 (anything else: the receipt's).
const TDealerShipKind& DealerShipKind(int Kind);
// The texts of a choice for 0 and 1 (empty for None).
QStringList DealerShipChoiceTexts(TDealerShipChoice Choice);
