#pragma once

#include "platform/report/Template.h"
#include "platform/report/designer/Edits.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vorta::report::designer {

// The properties of what is selected: an object's name, place and size in millimetres, font,
// colours, frame, alignment, wrap, stretch, display format and picture; a band's name, height,
// query, condition and flags. Every change is handed on as the whole edited object or band,
// for the designer to make an undo step of; a name another object has is refused as typed.
class PropertyPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PropertyPanel(QWidget* parent = nullptr);

    void showSelection(const Template& t, const QList<ItemRef>& selection);

signals:
    // mergeId tells which field changed, so that steps of one field in a row make one undo step.
    void objectChanged(vorta::report::designer::ItemRef item,
                       const vorta::report::ReportObject& object, const QString& text, int mergeId);
    void bandChanged(int band, const vorta::report::Band& b, const QString& text, int mergeId);
    void textEditRequested();

private:
    QWidget* buildObjectPage();
    QWidget* buildBandPage();
    QDoubleSpinBox* millimetres(double maximum);
    QPushButton* colorButton();
    static void paintColor(QPushButton* button, const QColor& color);
    void fillObject();
    void fillBand();
    // Applies an edit to the shown object and hands it on.
    void editObject(const QString& text, int mergeId,
                    const std::function<void(ReportObject&)>& change);
    void editBand(const QString& text, int mergeId, const std::function<void(Band&)>& change);
    void objectNameEdited(const QString& name);
    void bandNameEdited(const QString& name);
    // Why a name cannot be given (empty, or another object's or band's); empty when it can.
    QString nameProblem(const QString& name) const;
    void applyName(QLineEdit* edit);
    void chooseFont();
    void choosePicture();
    void chooseRtf();
    void updateRows();

    Template m_template;
    ItemRef m_item;
    bool m_filling = false;

    QStackedWidget* m_pages;
    QLabel* m_none;

    QFormLayout* m_objectForm;
    QLabel* m_kind;
    QLineEdit* m_name;
    QLabel* m_nameProblem;
    QDoubleSpinBox* m_geometry[4];
    QPushButton* m_text;
    QPushButton* m_font;
    QPushButton* m_textColor;
    QHBoxLayout* m_fillRow;
    QPushButton* m_fill;
    QCheckBox* m_noFill;
    QCheckBox* m_frame[4];
    QDoubleSpinBox* m_frameWidth;
    QPushButton* m_frameColor;
    QComboBox* m_hAlign;
    QComboBox* m_vAlign;
    QCheckBox* m_wrap;
    QCheckBox* m_stretch;
    QLineEdit* m_format;
    QDoubleSpinBox* m_lineWidth;
    QPushButton* m_lineColor;
    QPushButton* m_picture;
    QPushButton* m_rtf;
    QLineEdit* m_field;

    QLineEdit* m_bandName;
    QLabel* m_bandNameProblem;
    QLabel* m_bandKind;
    QDoubleSpinBox* m_bandHeight;
    QComboBox* m_bandQuery;
    QLineEdit* m_condition;
    QCheckBox* m_bandStretch;
    QCheckBox* m_keepTogether;
    QCheckBox* m_newPageAfter;
    QFormLayout* m_bandForm;
};

} // namespace vorta::report::designer
