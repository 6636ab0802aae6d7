#pragma once

#include "client/shell/URecordPages.h"

#include <QVariant>

namespace vorta::db {
class DataSet;
}
namespace vorta::grid {
class DBGrid;
}

// The section page's grid "Категории скидок": the section's discount categories, cached and
// written in the dialog's transaction once the section itself is saved.
class TSectionCategoryPage : public TRecordPageHooks
{
    Q_OBJECT
public:
    explicit TSectionCategoryPage(TAppManagerDlg& Dialog);
    ~TSectionCategoryPage() override;

    void Build(QWidget* Tab, QTabWidget* Inner) override;
    bool Apply() override;
    void Drop() override;

    vorta::db::DataSet* DiscountCategory = nullptr;
    vorta::grid::DBGrid* CategoryGrid = nullptr;

private:
    QVariant RecordKey() const;
    void BuildCategoryPage(QWidget* Host);
    // Writes the cached category changes and commits; false after a message.
    bool ApplyCategories();
};
