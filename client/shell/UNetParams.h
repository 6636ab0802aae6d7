#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vorta::settings {
class IniFile;
}

// "Параметры соединения": edits the connection settings of VTlogin.ini; the stored password is
// kept protected. New settings take effect at the next connection.
class TNetParams : public QDialog
{
    Q_OBJECT
public:
    explicit TNetParams(QWidget* parent = nullptr);
    ~TNetParams() override;

    // Rebuilds the working list of connection lines from the four parameter boxes (run when
    // the focus leaves one of them).
    void ParamsEditExit();
    // "Запись": writes the settings and closes the dialog.
    void SaveBtnClick();
    // The "Database Setting" lines as they would be written now.
    QStringList WorkingList() const { return m_workingList; }
    // The connection string for a protocol, server and file name ("Local", "TCP", "SPX",
    // "NetBEUI"); an empty text for any other protocol.
    static QString ComposeDataBase(const QString& Protocol, const QString& Server,
                                   const QString& FileName);

    QLineEdit* DataBaseEdit = nullptr;
    QPushButton* BrowseBtn = nullptr;
    QLineEdit* ServerEdit = nullptr;
    QComboBox* ProtocolBox = nullptr;
    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QLineEdit* RoleEdit = nullptr;
    QLineEdit* CharSetEdit = nullptr;
    QPlainTextEdit* CustomEdit = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadSettings();
    void BrowseDataBase();
    vorta::settings::IniFile& Ini();

    std::unique_ptr<vorta::settings::IniFile> m_ownIni;
    QStringList m_workingList;
};
