/*
 * Limits the numeric fields of the supply order line dialog to typed numbers, by putting a
 * validator on each line edit found for them.
 */
#include "client/supply/USupplyLinePage.h"

#include "client/shell/UAppManagerDlg.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

const QStringList& TSupplyLinePage::NumberFields()
{
    static const QStringList fields{u"PRICEOWNER"_s,     u"PRICEORIGINAL"_s, u"QUANTITY"_s,
                                    u"QUANTITYDEPOT"_s,  u"SaleDiscount"_s,  u"TransportDuties"_s,
                                    u"CustomerDuties"_s, u"TaxDuties"_s};
    return fields;
}

void TSupplyLinePage::Build(QWidget*, QTabWidget*)
{
    // Up to 13 whole digits and 2 decimals: what NUMERIC(15,2) holds.
    static const QRegularExpression number(u"^-?\\d{0,13}([.,]\\d{0,2})?$"_s);
    // Fields without a line edit are skipped. "12,5" and "-3.25" fit the pattern; "1.234" does
    // not. Each validator belongs to its edit.
    for (const QString& field : NumberFields()) {
        if (auto* edit = qobject_cast<QLineEdit*>(Dialog().Editor(field)))
            edit->setValidator(new QRegularExpressionValidator(number, edit));
    }
}
