#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorta::db {
class DataSet;
}
namespace vorta::grid {
class DataSetModel;
class DBGrid;
} // namespace vorta::grid
namespace vorta::settings {
class PropStorage;
}

// A searchable column of the search dialog: the column name and its caption.
using TSearchColumn = QPair<QString, QString>;

// "Поиск": finds rows of a reference table on the server by a fragment of one of its text
// columns, case-insensitively, and returns the chosen row's key.
class TSearchDlg : public QDialog
{
    Q_OBJECT
public:
    // Builds the search statement of SearchSQL from the caller's select and prepares it.
    TSearchDlg(const QString& Title, const QString& SelectSQL, const QList<TSearchColumn>& Columns,
               vorta::db::DataSet* SearchSQL, QWidget* Parent = nullptr);
    ~TSearchDlg() override;

    // The statement of the search data set for a select and its first column.
    static QString SearchStatement(const QString& SelectSQL, const QString& FirstColumn);
    // The condition that keeps rows whose column contains the fragment parameter.
    static QString SearchCondition(const QString& Column);
    // The bound LIKE pattern for a fragment: upper-cased by the locale, wildcards taken literally.
    static QString SearchPattern(const QString& Fragment);

    // Runs the search for the fragment in the chosen column.
    void SearchExecute();
    // Closes as confirmed when a found row is current.
    void accept() override;

    // The key of the chosen row; -1 before a choice.
    QVariant IDKey = -1;

    QComboBox* SearchField = nullptr; // "Искать в"
    QLineEdit* FragmentEdit = nullptr; // "Фрагмент "
    QToolButton* SearchBtn = nullptr;
    vorta::grid::DBGrid* SearchGrid = nullptr;
    QPushButton* SelectBtn = nullptr; // "Выбрать"
    QLabel* ResultLabel = nullptr; // how many rows the last search found, or that it found none
    QPushButton* CancelBtn = nullptr; // "Отмена"

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FitColumns();
    QVariant CurrentKey() const;

    vorta::db::DataSet* m_searchSQL;
    vorta::grid::DataSetModel* m_model = nullptr;
    vorta::settings::PropStorage* m_storage = nullptr;
    QStringList m_columnNames; // by position in "Искать в"
};
