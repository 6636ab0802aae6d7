#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TFAppDM;
class TRecordPageHooks;

namespace vorta::db {
class AbstractDataSet;
class DataSet;
class Transaction;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
}
namespace vorta::tree {
class DBTreeView;
}

// The one record dialog: a page per data set of EditDialogTable, of which only the edited one is
// shown, its edits bound to the record's fields by name; saving goes through the record
// protocol. The pages are registered by their modules (client/shell/URecordPages.h); a page's
// hooks write what it holds besides the record (a customer's discounts, a section's categories)
// in the dialog's own transaction once the record itself is saved.
class TAppManagerDlg : public QDialog
{
    Q_OBJECT
public:
    // The data set is in insert or edit state; Page is its row of the record-dialog table.
    TAppManagerDlg(int Page, vorta::db::DataSet* DataSet, QWidget* Parent = nullptr);
    ~TAppManagerDlg() override;

    // Makes the record protocol open this dialog for every registered data set.
    static void InstallRecordDialog(TFAppDM* AppDM);
    // Page captions in page order (32 of them; empty for a page nobody registered).
    static QStringList PageCaptions();

    int Page() const { return m_page; }
    vorta::db::DataSet* EditedDataSet() const;
    // The widget bound to a field on the shown page (case-insensitive), or null.
    QWidget* Editor(const QString& FieldName) const;
    // The label beside a field's editor on the shown page, or null.
    QLabel* EditorLabel(const QString& FieldName) const;
    // Runs the extended search of a lookup field, as its second button does.
    void SearchClick(const QString& FieldName);

    // "&Запись": saves the record, then the page's own changes; the dialog closes on success.
    void SaveClick();
    // "&Отмена": cancels the record and drops the page's own changes.
    void CancelClick();
    void done(int Result) override;

    QTabWidget* PageControl = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The shown page's hooks (null for a page of bound editors only).
    TRecordPageHooks* PageHooks() const;
    template <class T> T* PageHooks() const { return qobject_cast<T*>(PageHooks()); }
    // The dialog's own write transaction, made on first use over the data module's connection.
    vorta::db::Transaction* DialogTrans = nullptr;
    vorta::db::Transaction* EnsureDialogTrans();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    struct Binding
    {
        QString Field;
        int Kind = 0;
        QPointer<QWidget> Widget;
        QPointer<QLabel> Label;
    };

    void BuildPage(int Page);
    QWidget* BuildEditor(const struct TDlgField& Def, QWidget* Parent);
    void LoadEditors();
    // Writes the editors into the record; false after a message when a value is refused.
    bool StoreEditors();
    // False after a message naming the field when a required value is empty.
    bool CheckRequired();
    // The label a field is shown under, as the user reads it.
    QString FieldCaption(const Binding& B) const;
    QVariant EditorValue(const Binding& B) const;
    void SetEditorValue(const Binding& B, const QVariant& Value);
    void ApplyCurrencyAndCharSet();
    void FillLookup(const Binding& B, const QString& LookupName);
    void DropPageChanges();

    int m_page = -1;
    QPointer<vorta::db::DataSet> m_dataSet;
    QList<Binding> m_bindings;
    QHash<QString, QString> m_lookupOf; // field -> lookup data set
    TRecordPageHooks* m_hooks = nullptr;
    QScrollArea* m_pageScroll = nullptr; // the edited page's fields scroll where the screen is short
    // The dialog as large as its page wants, within the screen it opens on.
    void FitToScreen();
    bool m_closing = false;
};
