#pragma once

#include "client/shell/USlaveForm.h"

#include <QString>
#include <memory>

class QAction;
class QComboBox;
class QWidget;

namespace vorta::db {
class DataSet;
class MemoryDataSet;
class Query;
class Transaction;
} // namespace vorta::db
namespace vorta::grid {
class DBGrid;
class DataSetModel;
} // namespace vorta::grid

// The module window "Пароли и привилегии": the server's users (through the security service)
// and the database's roles, their privileges object by object, role membership, the initial
// privileges and the users' stored profiles. Only SYSDBA may open it.
class TManadgerUsers : public TSlaveForm
{
    Q_OBJECT
public:
    explicit TManadgerUsers(QWidget* Owner = nullptr,
                            const TModuleContext& Context = TModuleContext::Current());
    ~TManadgerUsers() override;

    void UpdateActions() override;
    void ActivateHook() override;

    // The list kind chosen: 0 users, 1 roles.
    int Kind() const;
    // The current name of UserList, trimmed of the catalogue's padding (empty when none).
    QString CurrentName() const;

    void FillUserList();
    void FillUserRights();
    void KindComboChange();
    void NewExecute();
    void EditExecute();
    void DeleteExecute();
    void CommonRightsExecute();
    void EditProfileExecute();
    void SetGrantExecute();
    void MemberOfRoleExecute();

    // Runs one administrative statement in IBUser; false after the server's message.
    bool RunAdminStatement(const QString& Sql, bool Quiet = false, QString* Message = nullptr);
    // The initial privileges to Name, one statement at a time; the texts of those refused.
    QStringList GrantInitialPrivileges(const QString& Name);

    vorta::db::MemoryDataSet* UserList = nullptr;
    vorta::db::DataSet* RoleList = nullptr;
    vorta::db::DataSet* UsersGrants = nullptr;
    vorta::db::DataSet* RolesGrant = nullptr;
    vorta::db::DataSet* UserProfile = nullptr;
    vorta::db::MemoryDataSet* UserRights = nullptr;
    vorta::db::Transaction* IBUser = nullptr;
    std::unique_ptr<vorta::db::Query> CommonSQLGrant;

    QComboBox* KindCombo = nullptr;
    vorta::grid::DBGrid* UserGrid = nullptr;
    vorta::grid::DBGrid* RightsGrid = nullptr;
    vorta::grid::DBGrid* RolesGridView = nullptr;
    QWidget* RolesPanel = nullptr;
    QWidget* LeftPanel = nullptr;

    QAction* New = nullptr;
    QAction* Edit = nullptr;
    QAction* Delete = nullptr;
    QAction* CommonRights = nullptr;
    QAction* EditProfile = nullptr;
    QAction* SetGrant = nullptr;
    QAction* MemberOfRole = nullptr;

private:
    void CreateDataSets();
    void CreateControls();
    void CreateActions();
    void CreateSettings();
    void UserChanged();
    // The privilege column of the rights grid's current cell (0 select .. 4 execute), or -1.
    int CurrentPrivilege() const;
    bool SetGrantEnabled() const;
    // Refuses (with a message) a name that cannot go into a statement.
    bool CheckName(const QString& Name);
    bool IsLoggedInUser(const QString& Name) const;
    void RefreshAll(const QString& KeepName);
};
