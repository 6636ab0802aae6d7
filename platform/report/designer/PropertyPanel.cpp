/*
 * Shows one selected report object or band and turns each change of a widget into an edited copy
 * that is sent out by signal. showSelection() stores a snapshot of the template and the selected
 * item, then fills the matching page with m_filling set, so that the widgets' own signals are not
 * taken for edits. User input goes through editObject() or editBand(), which copy the item from
 * the snapshot, change the copy and emit it if it differs. The snapshot is not altered by an edit,
 * so the owner has to call showSelection() again with the updated template before the next edit
 * can build on it.
 */
#include "platform/report/designer/PropertyPanel.h"

#include "platform/report/TextMeasure.h"
#include "platform/ui/Ui.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace vorta::report::designer {

namespace {

// Merge ids of the fields whose steps come in runs (spin boxes, typing).
enum Field {
    // The first four values must stay consecutive and in this order, because the geometry boxes
    // compute their id as kX + i: box 2, the width, gives 102, which is kWidth. Edits made in one
    // go, such as a colour or a check box, pass -1 instead of an id from here.
    kX = 100,
    kY,
    kWidth,
    kHeight,
    kFrameWidth,
    kLineWidth,
    kFormat,
    kField,
    kBandHeight,
    kCondition
};

// The template keeps lengths as whole tenths of a millimetre, while the boxes show millimetres:
// 12.3 becomes 123. Rounding is needed because the floating-point product can land just below the
// whole number, and a plain cast would then lose a tenth.
int tenths(double mm)
{
    return int(std::lround(mm * 10));
}

} // namespace

// The order in which pages are added matters, since showSelection() picks them by index: 0 is the
// message, 1 the object page and 2 the band page.
PropertyPanel::PropertyPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PropertyPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pages = new QStackedWidget(this);
    m_none = new QLabel(QStringLiteral("Выберите объект или полосу"), this);
    m_none->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_none->setWordWrap(true);
    m_pages->addWidget(m_none);
    m_pages->addWidget(buildObjectPage());
    m_pages->addWidget(buildBandPage());
    layout->addWidget(m_pages);
}

// One decimal matches the tenths that the template stores, so a typed value converts without
// losing digits. The lower bound of 0 keeps negative positions and sizes from being typed.
QDoubleSpinBox* PropertyPanel::millimetres(double maximum)
{
    auto* box = new QDoubleSpinBox(this);
    box->setDecimals(1);
    box->setRange(0, maximum);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" мм"));
    // Without keyboard tracking valueChanged waits until typing is finished, so entering 120 gives
    // one edit and not separate ones for 1, 12 and 120.
    box->setKeyboardTracking(false);
    return box;
}

QPushButton* PropertyPanel::colorButton()
{
    auto* button = new QPushButton(this);
    button->setMinimumWidth(60);
    return button;
}

// An invalid colour stands for "no colour": the button then shows a word and drops its style
// sheet, so a swatch painted earlier does not remain.
void PropertyPanel::paintColor(QPushButton* button, const QColor& color)
{
    if (!color.isValid()) {
        button->setStyleSheet({});
        button->setText(QStringLiteral("нет"));
        return;
    }
    button->setText({});
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

// Builds the rows for all kinds of object once; updateRows() later hides or disables those that do
// not suit the selected kind. The handlers read m_item when they fire, not when they are
// connected, so the same widgets serve whichever object is selected. Those that index the template
// directly rely on this page being current only while m_item names an object.
QWidget* PropertyPanel::buildObjectPage()
{
    auto* page = new QWidget(this);
    m_objectForm = new QFormLayout(page);
    m_objectForm->setContentsMargins(0, 0, 0, 0);
    m_kind = new QLabel(page);
    m_kind->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_objectForm->addRow(m_kind);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("objectName"));
    m_objectForm->addRow(QStringLiteral("Имя:"), m_name);
    m_nameProblem = new QLabel(page);
    m_nameProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_objectForm->addRow(m_nameProblem);
    // Typing only refreshes the message under the field; the name is applied when Enter is pressed
    // or the field loses focus. Setting the text from code does not emit textEdited, so filling
    // the page does not start this check.
    connect(m_name, &QLineEdit::textEdited, this, &PropertyPanel::objectNameEdited);
    connect(m_name, &QLineEdit::editingFinished, this, [this] { applyName(m_name); });

    const QString captions[4] = {QStringLiteral("Слева:"), QStringLiteral("Сверху:"),
                                 QStringLiteral("Ширина:"), QStringLiteral("Высота:")};
    // The captions, these names, the pointers in the handler below, the merge ids and the values
    // in fillObject() all share the order x, y, width, height. A change to one needs the same
    // change in the others.
    const char* names[4] = {"objectX", "objectY", "objectWidth", "objectHeight"};
    for (int i = 0; i < 4; ++i) {
        m_geometry[i] = millimetres(2000);
        m_geometry[i]->setObjectName(QString::fromLatin1(names[i]));
        m_objectForm->addRow(captions[i], m_geometry[i]);
        // The index is captured by value because the loop variable is gone when the signal fires.
        // The inner lambda can capture by reference, since editObject() calls it before returning
        // and does not keep it.
        connect(m_geometry[i], &QDoubleSpinBox::valueChanged, this, [this, i](double mm) {
            const int v = tenths(mm);
            editObject(QStringLiteral("Размер и положение"), kX + i, [&](ReportObject& o) {
                int* fields[4] = {&o.x, &o.y, &o.width, &o.height};
                *fields[i] = v;
            });
        });
    }
    m_text = new QPushButton(QStringLiteral("Изменить текст..."), page);
    m_objectForm->addRow(QStringLiteral("Текст:"), m_text);
    // The panel does not edit the text itself, it only passes the request on.
    connect(m_text, &QPushButton::clicked, this, &PropertyPanel::textEditRequested);

    m_font = new QPushButton(page);
    m_font->setObjectName(QStringLiteral("objectFont"));
    m_objectForm->addRow(QStringLiteral("Шрифт:"), m_font);
    connect(m_font, &QPushButton::clicked, this, &PropertyPanel::chooseFont);
    m_textColor = colorButton();
    m_objectForm->addRow(QStringLiteral("Цвет текста:"), m_textColor);
    // The picker starts from the object's present colour, and an invalid colour coming back leaves
    // the object as it is.
    connect(m_textColor, &QPushButton::clicked, this, [this] {
        const QColor c =
            ui::chooseColor(m_template.bands[m_item.band].objects[m_item.object].textColor, this);
        if (c.isValid())
            editObject(QStringLiteral("Цвет текста"), -1,
                       [&](ReportObject& o) { o.textColor = c; });
    });
    // The row's layout is kept in a member because updateRows() needs it to find and hide the
    // whole row, caption included.
    m_fillRow = new QHBoxLayout;
    m_fill = colorButton();
    m_noFill = new QCheckBox(QStringLiteral("без заливки"), page);
    m_fillRow->addWidget(m_fill);
    m_fillRow->addWidget(m_noFill);
    m_objectForm->addRow(QStringLiteral("Заливка:"), m_fillRow);
    connect(m_fill, &QPushButton::clicked, this, [this] {
        const QColor old = m_template.bands[m_item.band].objects[m_item.object].fillColor;
        // An object without a fill has an invalid colour, so the picker starts from white in that
        // case.
        const QColor c = ui::chooseColor(old.isValid() ? old : QColor(Qt::white), this);
        if (c.isValid())
            editObject(QStringLiteral("Заливка"), -1, [&](ReportObject& o) { o.fillColor = c; });
    });
    // "No fill" is stored as an invalid colour. The former colour is not remembered, so clearing
    // the box gives a white fill.
    connect(m_noFill, &QCheckBox::toggled, this, [this](bool on) {
        editObject(QStringLiteral("Заливка"), -1,
                   [&](ReportObject& o) { o.fillColor = on ? QColor() : QColor(Qt::white); });
    });

    auto* frameBox = new QGridLayout;
    const QString sides[4] = {QStringLiteral("слева"), QStringLiteral("сверху"),
                              QStringLiteral("справа"), QStringLiteral("снизу")};
    const int lines[4] = {ReportObject::FrameLeft, ReportObject::FrameTop, ReportObject::FrameRight,
                          ReportObject::FrameBottom};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(sides[i], page);
        // The boxes form two rows of two: left and top above, right and bottom below.
        frameBox->addWidget(m_frame[i], i / 2, i % 2);
        connect(m_frame[i], &QCheckBox::toggled, this, [this, line = lines[i]](bool on) {
            editObject(QStringLiteral("Рамка"), -1, [&](ReportObject& o) {
                // Each side is one bit of frameLines. Setting or clearing only that bit leaves the
                // other three sides as they were.
                o.frameLines = on ? (o.frameLines | line) : (o.frameLines & ~line);
            });
        });
    }
    m_objectForm->addRow(QStringLiteral("Рамка:"), frameBox);
    auto* frameRow = new QHBoxLayout;
    m_frameWidth = millimetres(10);
    m_frameColor = colorButton();
    frameRow->addWidget(m_frameWidth);
    frameRow->addWidget(m_frameColor);
    m_objectForm->addRow(QStringLiteral("Толщина рамки:"), frameRow);
    // The width carries its own merge id because a spin box can send a run of steps, while the
    // side boxes above pass -1 although they share the same edit text.
    connect(m_frameWidth, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        editObject(QStringLiteral("Рамка"), kFrameWidth,
                   [&](ReportObject& o) { o.frameWidth = tenths(mm); });
    });
    connect(m_frameColor, &QPushButton::clicked, this, [this] {
        const QColor c =
            ui::chooseColor(m_template.bands[m_item.band].objects[m_item.object].frameColor, this);
        if (c.isValid())
            editObject(QStringLiteral("Цвет рамки"), -1,
                       [&](ReportObject& o) { o.frameColor = c; });
    });

    m_hAlign = new QComboBox(page);
    m_hAlign->setObjectName(QStringLiteral("objectHAlign"));
    m_hAlign->addItems({QStringLiteral("По левому краю"), QStringLiteral("По центру"),
                        QStringLiteral("По правому краю"), QStringLiteral("По ширине")});
    m_objectForm->addRow(QStringLiteral("По горизонтали:"), m_hAlign);
    // The index is cast straight to the enum, and fillObject() casts the other way, so the entries
    // must be listed in the order of the HAlign values. The same holds for the vertical list and
    // VAlign.
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        editObject(QStringLiteral("Выравнивание"), -1,
                   [&](ReportObject& o) { o.hAlign = ReportObject::HAlign(i); });
    });
    m_vAlign = new QComboBox(page);
    m_vAlign->addItems(
        {QStringLiteral("Сверху"), QStringLiteral("По центру"), QStringLiteral("Снизу")});
    m_objectForm->addRow(QStringLiteral("По вертикали:"), m_vAlign);
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, [this](int i) {
        editObject(QStringLiteral("Выравнивание"), -1,
                   [&](ReportObject& o) { o.vAlign = ReportObject::VAlign(i); });
    });
    m_wrap = new QCheckBox(QStringLiteral("Переносить слова"), page);
    m_objectForm->addRow(m_wrap);
    connect(m_wrap, &QCheckBox::toggled, this, [this](bool on) {
        editObject(QStringLiteral("Перенос слов"), -1, [&](ReportObject& o) { o.wordWrap = on; });
    });
    m_stretch = new QCheckBox(QStringLiteral("Растягивать по тексту"), page);
    m_objectForm->addRow(m_stretch);
    connect(m_stretch, &QCheckBox::toggled, this, [this](bool on) {
        editObject(QStringLiteral("Растягивание"), -1, [&](ReportObject& o) { o.stretch = on; });
    });
    m_format = new QLineEdit(page);
    m_format->setPlaceholderText(QStringLiteral("например #,##0.00"));
    m_objectForm->addRow(QStringLiteral("Формат:"), m_format);
    // editingFinished also comes when the field is merely left; editObject() compares the result
    // with the snapshot, so an untouched format causes no edit.
    connect(m_format, &QLineEdit::editingFinished, this, [this] {
        const QString f = m_format->text();
        editObject(QStringLiteral("Формат"), kFormat,
                   [&](ReportObject& o) { o.displayFormat = f; });
    });
    auto* lineRow = new QHBoxLayout;
    m_lineWidth = millimetres(10);
    m_lineColor = colorButton();
    lineRow->addWidget(m_lineWidth);
    lineRow->addWidget(m_lineColor);
    m_objectForm->addRow(QStringLiteral("Линия:"), lineRow);
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        editObject(QStringLiteral("Линия"), kLineWidth,
                   [&](ReportObject& o) { o.lineWidth = tenths(mm); });
    });
    connect(m_lineColor, &QPushButton::clicked, this, [this] {
        const QColor c =
            ui::chooseColor(m_template.bands[m_item.band].objects[m_item.object].lineColor, this);
        if (c.isValid())
            editObject(QStringLiteral("Цвет линии"), -1, [&](ReportObject& o) { o.lineColor = c; });
    });
    m_picture = new QPushButton(QStringLiteral("Загрузить из файла..."), page);
    m_picture->setObjectName(QStringLiteral("objectPicture"));
    m_objectForm->addRow(QStringLiteral("Рисунок:"), m_picture);
    connect(m_picture, &QPushButton::clicked, this, &PropertyPanel::choosePicture);
    m_rtf = new QPushButton(QStringLiteral("Загрузить RTF..."), page);
    m_rtf->setObjectName(QStringLiteral("objectRtf"));
    m_objectForm->addRow(QStringLiteral("Документ:"), m_rtf);
    connect(m_rtf, &QPushButton::clicked, this, &PropertyPanel::chooseRtf);
    m_field = new QLineEdit(page);
    m_field->setPlaceholderText(QStringLiteral("или поле: Запрос.ПОЛЕ"));
    m_objectForm->addRow(QStringLiteral("Поле рисунка:"), m_field);
    connect(m_field, &QLineEdit::editingFinished, this, [this] {
        const QString f = m_field->text();
        editObject(QStringLiteral("Поле рисунка"), kField, [&](ReportObject& o) { o.field = f; });
    });
    return page;
}

// Follows the pattern of the object page, with editBand() in place of editObject(). The query and
// condition rows are built for every band, and fillBand() shows them only for the kinds that use
// them.
QWidget* PropertyPanel::buildBandPage()
{
    auto* page = new QWidget(this);
    m_bandForm = new QFormLayout(page);
    m_bandForm->setContentsMargins(0, 0, 0, 0);
    m_bandKind = new QLabel(page);
    m_bandKind->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_bandForm->addRow(m_bandKind);
    m_bandName = new QLineEdit(page);
    m_bandName->setObjectName(QStringLiteral("bandName"));
    m_bandForm->addRow(QStringLiteral("Имя:"), m_bandName);
    m_bandNameProblem = new QLabel(page);
    m_bandNameProblem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_bandForm->addRow(m_bandNameProblem);
    connect(m_bandName, &QLineEdit::textEdited, this, &PropertyPanel::bandNameEdited);
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] { applyName(m_bandName); });
    m_bandHeight = millimetres(1000);
    m_bandHeight->setObjectName(QStringLiteral("bandHeight"));
    m_bandForm->addRow(QStringLiteral("Высота:"), m_bandHeight);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double mm) {
        editBand(QStringLiteral("Высота полосы"), kBandHeight, [&](Band& b) {
            b.height = tenths(mm);
            // Objects below the new height move up so that they stay inside.
            for (ReportObject& o : b.objects) {
                // The height is cut first because the limit for y depends on it. With a band
                // lowered to 100 tenths, an object at y 80 and height 50 keeps its height and
                // moves to y 50, while one of height 150 is cut to 100 and moves to y 0.
                o.height = std::min(o.height, b.height);
                // std::clamp requires an upper bound that is not below the lower one, which the
                // inner max ensures.
                o.y = std::clamp(o.y, 0, std::max(0, b.height - o.height));
            }
        });
    });
    m_bandQuery = new QComboBox(page);
    m_bandQuery->setObjectName(QStringLiteral("bandQuery"));
    m_bandForm->addRow(QStringLiteral("Запрос:"), m_bandQuery);
    // activated is sent only when the user picks an entry, so clearing and refilling the list in
    // fillBand() does not reach this handler. The name is read from the entry's data, because the
    // first entry shows a caption but stands for an empty query.
    connect(m_bandQuery, &QComboBox::activated, this, [this] {
        const QString q = m_bandQuery->currentData().toString();
        editBand(QStringLiteral("Запрос полосы"), -1, [&](Band& b) { b.query = q; });
    });
    m_condition = new QLineEdit(page);
    m_condition->setPlaceholderText(QStringLiteral("Запрос.ПОЛЕ"));
    m_bandForm->addRow(QStringLiteral("Условие группы:"), m_condition);
    connect(m_condition, &QLineEdit::editingFinished, this, [this] {
        const QString c = m_condition->text();
        editBand(QStringLiteral("Условие группы"), kCondition, [&](Band& b) { b.condition = c; });
    });
    m_bandStretch = new QCheckBox(QStringLiteral("Растягивать"), page);
    m_keepTogether = new QCheckBox(QStringLiteral("Не разрывать"), page);
    m_newPageAfter = new QCheckBox(QStringLiteral("Новая страница после"), page);
    m_bandForm->addRow(m_bandStretch);
    m_bandForm->addRow(m_keepTogether);
    m_bandForm->addRow(m_newPageAfter);
    connect(m_bandStretch, &QCheckBox::toggled, this, [this](bool on) {
        editBand(QStringLiteral("Свойства полосы"), -1, [&](Band& b) { b.stretch = on; });
    });
    connect(m_keepTogether, &QCheckBox::toggled, this, [this](bool on) {
        editBand(QStringLiteral("Свойства полосы"), -1, [&](Band& b) { b.keepTogether = on; });
    });
    connect(m_newPageAfter, &QCheckBox::toggled, this, [this](bool on) {
        editBand(QStringLiteral("Свойства полосы"), -1, [&](Band& b) { b.newPageAfter = on; });
    });
    return page;
}

// The way in for new data: it has to be called after each change of the selection or the template,
// since every edit starts from the snapshot taken here.
void PropertyPanel::showSelection(const Template& t, const QList<ItemRef>& selection)
{
    m_template = t;
    // Only a single item can be edited. For none or several the panel drops its item and shows a
    // hint or the number selected, for example 3.
    if (selection.size() != 1) {
        m_item = {};
        m_none->setText(selection.isEmpty() ? QStringLiteral("Выберите объект или полосу")
                                            : QStringLiteral("Выбрано: %1").arg(selection.size()));
        m_pages->setCurrentIndex(0);
        return;
    }
    m_item = selection.first();
    // setValue(), setChecked() and setCurrentIndex() emit the same signals as user input. While
    // this flag is set editObject() and editBand() return at once, so loading an item does not
    // send it back as a series of edits.
    m_filling = true;
    if (m_item.isBand()) {
        fillBand();
        m_pages->setCurrentIndex(2);
    } else {
        fillObject();
        m_pages->setCurrentIndex(1);
    }
    // Cleared only after the page has been switched, so signals sent during the switch are ignored
    // too.
    m_filling = false;
}

// Must run with m_filling set, and only when m_item refers to an object. What the boxes show is
// never read back as a whole: each handler changes its own field on a copy of the stored object,
// so a value that a box limits to its range does not leak into the other fields.
void PropertyPanel::fillObject()
{
    const ReportObject& o = m_template.bands[m_item.band].objects[m_item.object];
    m_kind->setText(Edits::objectCaption(o.kind));
    m_name->setText(o.name);
    // A complaint about a name typed for the previous item must not stay beside the new one.
    m_nameProblem->clear();
    m_nameProblem->setVisible(false);
    const int values[4] = {o.x, o.y, o.width, o.height};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(values[i] / 10.0);
    m_font->setText(QStringLiteral("%1, %2").arg(o.fontFamily).arg(o.fontSize));
    paintColor(m_textColor, o.textColor);
    paintColor(m_fill, o.fillColor);
    m_noFill->setChecked(!o.fillColor.isValid());
    const int lines[4] = {ReportObject::FrameLeft, ReportObject::FrameTop, ReportObject::FrameRight,
                          ReportObject::FrameBottom};
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(o.frameLines & lines[i]);
    m_frameWidth->setValue(o.frameWidth / 10.0);
    paintColor(m_frameColor, o.frameColor);
    m_hAlign->setCurrentIndex(int(o.hAlign));
    m_vAlign->setCurrentIndex(int(o.vAlign));
    m_wrap->setChecked(o.wordWrap);
    m_stretch->setChecked(o.stretch);
    m_format->setText(o.displayFormat);
    m_lineWidth->setValue(o.lineWidth / 10.0);
    paintColor(m_lineColor, o.lineColor);
    m_field->setText(o.field);
    updateRows();
}

// Rows of no use for the kind are hidden, but the frame and line rows stay visible and are only
// disabled. Works from m_template and m_item, so both must be set before it is called.
void PropertyPanel::updateRows()
{
    const ReportObject::Kind kind = m_template.bands[m_item.band].objects[m_item.object].kind;
    const bool text = kind == ReportObject::Kind::Text;
    const bool shape = kind == ReportObject::Kind::Line || kind == ReportObject::Kind::Rectangle ||
                       kind == ReportObject::Kind::RoundRectangle ||
                       kind == ReportObject::Kind::Ellipse;
    // Frames apply to text, pictures and rich text, while shapes use the line width and colour
    // instead.
    const bool framed =
        text || kind == ReportObject::Kind::Picture || kind == ReportObject::Kind::RichText;
    // Check boxes share the text button with text objects, though they get none of the font or
    // alignment rows.
    m_objectForm->setRowVisible(m_text, text || kind == ReportObject::Kind::CheckBox);
    m_objectForm->setRowVisible(m_font, text);
    m_objectForm->setRowVisible(m_textColor, text);
    m_objectForm->setRowVisible(m_fillRow, text || shape);
    for (QWidget* w : {static_cast<QWidget*>(m_hAlign), static_cast<QWidget*>(m_vAlign),
                       static_cast<QWidget*>(m_wrap), static_cast<QWidget*>(m_stretch),
                       static_cast<QWidget*>(m_format)})
        m_objectForm->setRowVisible(w, text);
    m_objectForm->setRowVisible(m_picture, kind == ReportObject::Kind::Picture);
    m_objectForm->setRowVisible(m_field, kind == ReportObject::Kind::Picture);
    m_objectForm->setRowVisible(m_rtf, kind == ReportObject::Kind::RichText);
    for (QCheckBox* c : m_frame)
        c->setEnabled(framed);
    m_frameWidth->setEnabled(framed);
    m_frameColor->setEnabled(framed);
    m_lineWidth->setEnabled(shape);
    m_lineColor->setEnabled(shape);
}

// Must run with m_filling set, and only when m_item refers to a band.
void PropertyPanel::fillBand()
{
    const Band& b = m_template.bands[m_item.band];
    m_bandKind->setText(Edits::bandCaption(b.kind));
    m_bandName->setText(b.name);
    m_bandNameProblem->clear();
    m_bandNameProblem->setVisible(false);
    m_bandHeight->setValue(b.height / 10.0);
    // The list is rebuilt each time because the queries belong to the template just passed in.
    m_bandQuery->clear();
    m_bandQuery->addItem(QStringLiteral("(нет)"), QString());
    for (const QueryDef& q : m_template.queries)
        m_bandQuery->addItem(q.name, q.name);
    // findData() gives -1 for a name that is not among the queries, and the max turns that into
    // entry 0, "(нет)". This affects only the display; the band's query changes when the user
    // picks an entry.
    m_bandQuery->setCurrentIndex(std::max(0, m_bandQuery->findData(b.query)));
    m_condition->setText(b.condition);
    m_bandStretch->setChecked(b.stretch);
    m_keepTogether->setChecked(b.keepTogether);
    m_newPageAfter->setChecked(b.newPageAfter);
    m_bandForm->setRowVisible(m_bandQuery, Edits::isDataBand(b.kind));
    m_bandForm->setRowVisible(m_condition, b.kind == Band::Kind::GroupHeader);
}

// The single route for object edits: copy, change, constrain, compare, emit. The change function
// is called once, before this returns. The text describes the step and is passed on untouched with
// the merge id.
void PropertyPanel::editObject(const QString& text, int mergeId,
                               const std::function<void(ReportObject&)>& change)
{
    // Stops changes that come from filling the page, and those that arrive when no object is
    // selected.
    if (m_filling || m_item.band < 0 || m_item.isBand())
        return;
    ReportObject o = m_template.bands[m_item.band].objects[m_item.object];
    change(o);
    // The rectangle passes through Edits::constrained() after every change, not only after
    // geometry edits. The position and size sent out are therefore the constrained ones, which may
    // differ from what was typed.
    const QRect r = Edits::constrained(m_template, m_item.band, Edits::rect(o));
    o.x = r.x();
    o.y = r.y();
    o.width = r.width();
    o.height = r.height();
    // Compared after constraining, so an edit that ends up where it began emits nothing and gives
    // the owner no empty step to record.
    if (o == m_template.bands[m_item.band].objects[m_item.object])
        return;
    emit objectChanged(m_item, o, text, mergeId);
}

// The band counterpart of editObject(), with the same guard reversed. It compares and emits the
// whole band including its objects, and it does not constrain them; the height handler fits the
// objects in itself.
void PropertyPanel::editBand(const QString& text, int mergeId,
                             const std::function<void(Band&)>& change)
{
    if (m_filling || m_item.band < 0 || !m_item.isBand())
        return;
    Band b = m_template.bands[m_item.band];
    change(b);
    if (b == m_template.bands[m_item.band])
        return;
    emit bandChanged(m_item.band, b, text, mergeId);
}

void PropertyPanel::objectNameEdited(const QString& name)
{
    const QString problem = nameProblem(name);
    m_nameProblem->setText(problem);
    m_nameProblem->setVisible(!problem.isEmpty());
}

void PropertyPanel::bandNameEdited(const QString& name)
{
    const QString problem = nameProblem(name);
    m_bandNameProblem->setText(problem);
    m_bandNameProblem->setVisible(!problem.isEmpty());
}

// Both the messages shown while typing and the final decision in applyName() come from here, so
// they cannot disagree. Surrounding spaces are ignored, so a name of spaces alone counts as empty.
// The current item is passed along because its own name must remain acceptable.
QString PropertyPanel::nameProblem(const QString& name) const
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Имя не может быть пустым");
    if (Edits::nameTaken(m_template, name.trimmed(), m_item))
        return QStringLiteral("Имя уже занято");
    return {};
}

// Serves the name fields of both pages; m_item decides which kind of edit is made. The name is
// stored trimmed, and leaving the field without a change emits nothing, as the edit functions
// compare first.
void PropertyPanel::applyName(QLineEdit* edit)
{
    const QString name = edit->text().trimmed();
    if (!nameProblem(name).isEmpty() || m_item.band < 0) {
        // A name refused stays on screen with its reason until it is mended or left.
        return;
    }
    if (m_item.isBand())
        editBand(QStringLiteral("Имя"), -1, [&](Band& b) { b.name = name; });
    else
        editObject(QStringLiteral("Имя"), -1, [&](ReportObject& o) { o.name = name; });
}

// The chosen family, size and three style flags go out as one edit, so they are undone together.
void PropertyPanel::chooseFont()
{
    const ReportObject& o = m_template.bands[m_item.band].objects[m_item.object];
    QFont font = TextMeasure::font(o);
    // The size is set in points so that the picker starts from the object's fontSize.
    font.setPointSize(o.fontSize);
    if (!ui::chooseFont(font, this))
        return;
    editObject(QStringLiteral("Шрифт"), -1, [&](ReportObject& edited) {
        edited.fontFamily = font.family();
        // pointSize() is -1 for a font whose size was given in pixels; the object then keeps its
        // former size.
        edited.fontSize = font.pointSize() > 0 ? font.pointSize() : edited.fontSize;
        edited.bold = font.bold();
        edited.italic = font.italic();
        edited.underline = font.underline();
    });
}

// The picture is decoded and then stored inside the object as PNG data, so the template does not
// depend on the chosen file afterwards.
void PropertyPanel::choosePicture()
{
    const QString path = ui::openFileName(
        QStringLiteral("Открыть рисунок"),
        {QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.bmp)"), QStringLiteral("Все файлы (*)")},
        QString(), nullptr, this);
    if (path.isEmpty())
        return;
    QFile file(path);
    QImage image;
    // A file that cannot be opened leaves the image null, and so ends in the same message as one
    // that cannot be decoded.
    if (file.open(QIODevice::ReadOnly))
        image.loadFromData(file.readAll());
    if (image.isNull()) {
        ui::error(QStringLiteral("Файл не является рисунком"), this);
        return;
    }
    // Whatever format was read, the object holds PNG: a JPEG or BMP is encoded again here.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    editObject(QStringLiteral("Рисунок"), -1, [&](ReportObject& o) { o.png = png; });
}

// Unlike a picture, the document is stored byte for byte as read.
void PropertyPanel::chooseRtf()
{
    const QString path =
        ui::openFileName(QStringLiteral("Открыть документ"),
                         {QStringLiteral("Документы RTF (*.rtf)"), QStringLiteral("Все файлы (*)")},
                         QString(), nullptr, this);
    if (path.isEmpty())
        return;
    QFile file(path);
    QByteArray rtf;
    if (file.open(QIODevice::ReadOnly))
        rtf = file.readAll();
    // Leading white space is ignored for this test only, not removed from the stored data. An
    // unreadable file leaves the array empty and fails here as well.
    if (!rtf.trimmed().startsWith("{\\rtf")) {
        ui::error(QStringLiteral("Файл не является документом RTF"), this);
        return;
    }
    editObject(QStringLiteral("Документ"), -1, [&](ReportObject& o) { o.rtf = rtf; });
}

} // namespace vorta::report::designer
