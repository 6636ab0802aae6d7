#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>

class QAction;
class QActionGroup;
class QComboBox;
class QTextCharFormat;
class QFontComboBox;
class QTextEdit;
class QToolBar;
class TRTFRuler;

namespace vorta::db {
class Field;
}

// Edits a rich-text column: true when closed with "Запомнить", and then Text holds the
// editor's whole content as rich text.
bool CallRtfDlg(QByteArray& Text, QWidget* Parent = nullptr);
// The same on a field of a data set's current record, which the caller has put into edit
// state: a binary or a text blob.
bool CallRtfDlg(vorta::db::Field* Text, QWidget* Parent = nullptr);

// The rich-text editor "Редактор": tool bar, ruler and the editing area.
class TRTFDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TRTFDlg(const QByteArray& Text, QWidget* Parent = nullptr);

    // The font sizes the size box offers.
    static const QList<int>& FontSizes();

    QByteArray RichText() const;
    QTextEdit* Editor() const { return m_editor; }
    TRTFRuler* Ruler() const { return m_ruler; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QComboBox* FontSize() const { return m_fontSize; }
    QFontComboBox* FontName() const { return m_fontName; }
    // The tool bar's command with a hint text ("Утолщение", ...).
    QAction* Command(const QString& Hint) const;

    void FileOpenExecute();
    void FileSaveExecute();
    void StyleButtonClick();
    void AlignButtonClick();
    void BulletsButtonClick();
    void FontButtonClick();
    void FontNameChange();
    void FontSizeChange();
    // Brings the tool bar and the ruler in line with the text at the cursor.
    void SelectionChange();

    // The paragraph indents at the cursor, in points, as the ruler counts them.
    void CurrentIndents(int& FirstIndent, int& LeftIndent, int& RightIndent) const;
    void SetIndents(int FirstIndent, int LeftIndent, int RightIndent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* AddCommand(const QString& Hint, const QString& Icon, const QString& Name,
                        bool Checkable = false);
    void ApplyCharFormat(const QTextCharFormat& Format);
    void SetFormattingRect();

    QToolBar* m_toolBar;
    TRTFRuler* m_ruler;
    QTextEdit* m_editor;
    QFontComboBox* m_fontName = nullptr;
    QComboBox* m_fontSize = nullptr;
    QActionGroup* m_alignGroup = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    QAction* m_left = nullptr;
    QAction* m_center = nullptr;
    QAction* m_right = nullptr;
    QAction* m_bullets = nullptr;
    // Set while the tool bar follows the text; command handlers do nothing then.
    bool m_updating = false;
};
