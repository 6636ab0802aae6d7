#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>

class QPushButton;
class TPicturePreview;

namespace vorta::db {
class Field;
}

// The picture kind of a file extension (upper-cased by the caller, compared exactly):
// 1 bitmap, 2 icon, 3 Windows metafile, 4 JPEG, -1 anything else.
int BackFileType(const QString& Ext);

// Decodes a stored picture of a kind; a null image for kind -1. Throws std::runtime_error
// when the bytes are not a picture of that kind.
QImage DecodePicture(const QByteArray& Bytes, int Kind);

// Edits a picture column and its extension column: true when closed with "&Запись", and
// then Picture and PictureExt hold what is to be stored (a null Picture clears the column).
// Throws std::runtime_error when the stored bytes cannot be decoded as their extension says.
bool CallPictureDlg(QByteArray& Picture, QString& PictureExt, QWidget* Parent = nullptr);
// The same on the fields of a data set's current record, which the caller has put into edit
// state; only fields whose value changes are assigned.
bool CallPictureDlg(vorta::db::Field* Picture, vorta::db::Field* PictureExt,
                    QWidget* Parent = nullptr);

// The picture dialog "Рисунок": a preview, "Загрузить...", "Очистить", "&Запись", "&Отмена".
class TPictureDlg : public QDialog
{
    Q_OBJECT
public:
    TPictureDlg(const QByteArray& Picture, const QString& PictureExt, QWidget* Parent = nullptr);

    // The store rule of "&Запись", applied to the fields' values.
    void StoreTo(QByteArray& Picture, QString& PictureExt) const;

    TPicturePreview* Preview() const { return m_preview; }
    QString Extension() const { return m_ext; }
    QString FileName() const { return m_fileName; }

    void LoadBtnClick();
    void ClearBtnClick();
    // Shift+Insert / Ctrl+V: the clipboard's picture.
    void PasteFromClipboard();

private:
    TPicturePreview* m_preview;
    QString m_ext;
    QString m_fileName;
    // The bytes that "&Запись" stores: those of the loaded file, as read when it was loaded,
    // or a pasted picture written as a bitmap.
    QByteArray m_newBytes;
    bool m_cleared = false;
};
