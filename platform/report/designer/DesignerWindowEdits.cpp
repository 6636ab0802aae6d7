/*
 * Turns the designer's commands into new versions of the open template. A command reads m_template
 * and m_selection, edits a local copy, often through Edits, and passes the copy to change() with
 * the items concerned and a caption. One that is cancelled or refused returns before change(), so
 * the copy is dropped and m_template stays as it was. Items are addressed by band and object
 * index, but queries are linked to bands and to each other by name, so renaming or deleting a
 * query must look at those links too.
 */
#include "platform/report/PageSetupDialog.h"
#include "platform/report/TextMeasure.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/designer/DialogButtons.h"
#include "platform/report/designer/PageScene.h"
#include "platform/report/designer/QueryEditorDialog.h"
#include "platform/report/designer/RunParametersDialog.h"
#include "platform/report/designer/TextEditorDialog.h"
#include "platform/ui/Ui.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

// The designer's editing commands: each makes the edited template and hands it to change().
namespace vorta::report::designer {

namespace {

const QString kClipboardMime = QStringLiteral("application/x-vorta-report-objects");
// Merge ids passed to change() by moveSelection() and resizeSelection(); they differ so that a
// move and a resize never share one.
constexpr int kKeyMoveMerge = 1;
constexpr int kKeyResizeMerge = 2;

} // namespace

// Returns the band of the first selected item that has one, in selection order. The result is -1
// when the template has no bands, which insertObject() and paste() test for.
int DesignerWindow::currentBand() const
{
    for (const ItemRef& r : m_selection)
        if (r.band >= 0)
            return r.band;
    // Without a selection: the first data band, else the first band in print order.
    const QList<int> order = Edits::printOrder(m_template);
    for (int b : order)
        if (Edits::isDataBand(m_template.bands[b].kind))
            return b;
    return order.isEmpty() ? -1 : order.first();
}

// Returns the chosen query's name, or an empty string on Cancel. A query made here is appended to
// t, the caller's working copy, so it reaches m_template in the same change() as the band, or is
// dropped with t if the caller gives up.
QString DesignerWindow::chooseBandQuery(Template& t)
{
    if (t.queries.isEmpty()) {
        QueryEditorDialog editor(t, -1, m_context.database, this);
        if (ui::exec(editor) != QDialog::Accepted)
            return {};
        t.queries.append(editor.query());
        return editor.query().name;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("BandQueryDialog"));
    dialog.setWindowTitle(QStringLiteral("Запрос полосы"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* queries = new QComboBox(&dialog);
    queries->setObjectName(QStringLiteral("bandQuery"));
    for (const QueryDef& q : t.queries)
        queries->addItem(q.name);
    form->addRow(QStringLiteral("Строки полосы дает запрос:"), queries);
    layout->addLayout(form);
    const ui::ButtonDef command{QStringLiteral("Новый запрос..."), QStringLiteral("newQuery")};
    QPushButton* newQuery = addDialogButtons(dialog, *layout, &command);
    // Capturing locals by reference holds because the dialog runs and ends inside this function.
    // The editor gets t, not m_template, so that it works with queries added by earlier clicks.
    connect(newQuery, &QPushButton::clicked, &dialog, [&] {
        QueryEditorDialog editor(t, -1, m_context.database, &dialog);
        if (ui::exec(editor) != QDialog::Accepted)
            return;
        t.queries.append(editor.query());
        queries->addItem(editor.query().name);
        queries->setCurrentIndex(queries->count() - 1);
    });
    if (ui::exec(dialog) != QDialog::Accepted)
        return {};
    return queries->currentText();
}

ItemRef DesignerWindow::insertBand(Band::Kind kind)
{
    Template t = m_template;
    QString query;
    if (Edits::isDataBand(kind)) {
        query = chooseBandQuery(t);
        if (query.isEmpty())
            return {};
    }
    const ItemRef band = Edits::insertBand(t, kind, query);
    change(t, {band}, QStringLiteral("Новая полоса"));
    return band;
}

// Places the object beside the last one in the band's list, which need not be the rightmost. In a
// band 1900 wide, a last object at x 1300 and width 400 gives x 1700, and 1700 + 200 still fits;
// at x 1400 the sum is 2000, so the new object starts at x 0 under the last one.
ItemRef DesignerWindow::insertObject(ReportObject::Kind kind)
{
    const int band = currentBand();
    if (band < 0) {
        ui::information(QStringLiteral("Сначала добавьте полосу"), this);
        return {};
    }
    Template t = m_template;
    // Right of the band's last object, or under it when the row is full.
    QPoint pos(0, 0);
    const auto& objects = t.bands[band].objects;
    if (!objects.isEmpty()) {
        const ReportObject& last = objects.last();
        pos = QPoint(last.x + last.width, last.y);
        if (pos.x() + 200 > Edits::bandWidth(t))
            pos = QPoint(0, last.y + last.height);
    }
    const ItemRef item = Edits::insertObject(t, band, kind, pos);
    change(t, {item}, QStringLiteral("Новый объект"));
    return item;
}

// A negative pos.x() means no point was chosen: the field goes right of the band's last object, or
// to the corner of an empty band.
ItemRef DesignerWindow::insertField(int band, QPoint pos, const QString& field)
{
    if (band < 0 || band >= m_template.bands.size() || field.isEmpty())
        return {};
    Template t = m_template;
    if (pos.x() < 0) {
        const auto& objects = t.bands[band].objects;
        pos = objects.isEmpty() ? QPoint(0, 0)
                                : QPoint(objects.last().x + objects.last().width, objects.last().y);
    }
    const ItemRef item = Edits::insertObject(t, band, ReportObject::Kind::Text, pos);
    // Replaces the object's name, which Edits::insertObject() sets as the first text; field Price
    // gives [Price].
    t.bands[band].objects[item.object].text = QLatin1Char('[') + field + QLatin1Char(']');
    change(t, {item}, QStringLiteral("Поле"));
    return item;
}

void DesignerWindow::moveSelection(int dx, int dy)
{
    Template t = m_template;
    Edits::move(t, m_selection, dx, dy);
    change(t, m_selection, QStringLiteral("Перемещение"), kKeyMoveMerge);
}

void DesignerWindow::resizeSelection(int dw, int dh)
{
    Template t = m_template;
    Edits::resize(t, m_selection, dw, dh);
    change(t, m_selection, QStringLiteral("Размер"), kKeyResizeMerge);
}

// Replaces the whole object, so the caller should start from a copy of the current one. A
// reference outside the template or a name used elsewhere is refused silently, while an empty name
// passes. The item itself is left out of the name test so that it can keep its name.
void DesignerWindow::changeObject(ItemRef item, const ReportObject& object, const QString& text,
                                  int mergeId)
{
    if (item.band < 0 || item.band >= m_template.bands.size() || item.isBand() ||
        item.object >= m_template.bands[item.band].objects.size())
        return;
    if (!object.name.isEmpty() && Edits::nameTaken(m_template, object.name, item))
        return;
    Template t = m_template;
    t.bands[item.band].objects[item.object] = object;
    change(t, {item}, text, mergeId);
}

// b replaces the band together with its list of objects, so a caller has to fill it from the
// current band or the objects are lost.
void DesignerWindow::changeBand(int band, const Band& b, const QString& text, int mergeId)
{
    if (band < 0 || band >= m_template.bands.size())
        return;
    if (!b.name.isEmpty() && Edits::nameTaken(m_template, b.name, {band, -1}))
        return;
    Template t = m_template;
    t.bands[band] = b;
    change(t, {{band, -1}}, text, mergeId);
}

void DesignerWindow::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    Template t = m_template;
    Edits::remove(t, m_selection);
    change(t, {}, QStringLiteral("Удаление"));
}

void DesignerWindow::copySelection()
{
    const QByteArray bytes = Edits::copy(m_template, m_selection);
    if (bytes.isEmpty())
        return;
    auto* data = new QMimeData;
    data->setData(kClipboardMime, bytes);
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Removes only what was copied: Edits::copy() skips bands, so selected bands are filtered out
// below and stay in place.
void DesignerWindow::cutSelection()
{
    if (Edits::copy(m_template, m_selection).isEmpty())
        return;
    copySelection();
    QList<ItemRef> objects;
    for (const ItemRef& r : m_selection)
        if (!r.isBand())
            objects.append(r);
    Template t = m_template;
    Edits::remove(t, objects);
    change(t, {}, QStringLiteral("Вырезать"));
}

void DesignerWindow::paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kClipboardMime))
        return;
    const int band = currentBand();
    if (band < 0)
        return;
    Template t = m_template;
    // The list is empty when the bytes cannot be read as a template, and t is then dropped
    // unchanged.
    const QList<ItemRef> pasted = Edits::paste(t, band, data->data(kClipboardMime));
    if (!pasted.isEmpty())
        change(t, pasted, QStringLiteral("Вставка"));
}

// One selected item limits the result to the objects of its band; with no selection, or with two
// or more items, the objects of every band are taken.
void DesignerWindow::selectAll()
{
    QList<ItemRef> all;
    const int only = m_selection.isEmpty() ? -1 : m_selection.first().band;
    for (int b = 0; b < m_template.bands.size(); ++b)
        if (only < 0 || b == only || m_selection.size() > 1)
            for (int o = 0; o < m_template.bands[b].objects.size(); ++o)
                all.append({b, o});
    setSelection(all);
}

void DesignerWindow::align(Edits::Align how)
{
    Template t = m_template;
    Edits::align(t, m_selection, how);
    change(t, m_selection, QStringLiteral("Выравнивание"));
}

void DesignerWindow::sameSize(Edits::Size how)
{
    Template t = m_template;
    Edits::sameSize(t, m_selection, how);
    change(t, m_selection, QStringLiteral("Одинаковый размер"));
}

bool DesignerWindow::editText(ItemRef item)
{
    if (item.isBand() || item.band < 0)
        return false;
    ReportObject o = m_template.bands[item.band].objects[item.object];
    TextEditorDialog editor(m_template, o.text, m_context.functions, m_context.database, this);
    if (ui::exec(editor) != QDialog::Accepted)
        return false;
    o.text = editor.text();
    // A text wider than its box grows the box to fit (within the band), so that what was typed
    // is seen; a box is never narrowed.
    if (o.kind == ReportObject::Kind::Text) {
        const QFont font = TextMeasure::font(o);
        double widest = 0;
        for (const QString& line : o.text.split(QLatin1Char('\n')))
            widest = std::max(widest, TextMeasure::metrics(font).horizontalAdvance(line));
        const int needed = int(std::ceil(widest + 2 * TextMeasure::kPadX)) + 2;
        // With x 1600, a band 1900 wide and 500 needed, the limit is 300: a box 250 wide grows to
        // 300, one 400 wide stays 400.
        o.width = std::max(o.width, std::min(needed, Edits::bandWidth(m_template) - o.x));
    }
    changeObject(item, o, QStringLiteral("Текст"));
    return true;
}

// Text and CheckBox objects open the text editor first, and an object is selected whatever the
// editor's outcome. A data band whose query is found opens that query instead of being selected
// here.
void DesignerWindow::editItem(ItemRef item)
{
    if (item.band < 0)
        return;
    if (!item.isBand()) {
        const ReportObject::Kind kind = m_template.bands[item.band].objects[item.object].kind;
        if (kind == ReportObject::Kind::Text || kind == ReportObject::Kind::CheckBox)
            editText(item);
        setSelection({item});
        return;
    }
    // A data band's query is what a double click on its title most often wants.
    const Band& band = m_template.bands[item.band];
    if (Edits::isDataBand(band.kind)) {
        for (int q = 0; q < m_template.queries.size(); ++q)
            if (m_template.queries[q].name.compare(band.query, Qt::CaseInsensitive) == 0) {
                editQuery(q);
                return;
            }
    }
    setSelection({item});
}

// A negative index adds a query. Returns the query's index, or -1 when the dialog is cancelled.
int DesignerWindow::editQuery(int index)
{
    QueryEditorDialog editor(m_template, index, m_context.database, this);
    if (ui::exec(editor) != QDialog::Accepted)
        return -1;
    Template t = m_template;
    const QueryDef def = editor.query();
    if (index < 0) {
        t.queries.append(def);
        index = int(t.queries.size()) - 1;
    } else {
        // Saved before the overwrite, as the links below can only be found by the old name.
        // Renaming Sales to Orders also turns a band's SALES into Orders, since links are compared
        // without case.
        const QString old = t.queries[index].name;
        t.queries[index] = def;
        // A renamed query keeps its bands and details.
        if (old != def.name) {
            for (Band& b : t.bands)
                if (b.query.compare(old, Qt::CaseInsensitive) == 0)
                    b.query = def.name;
            for (QueryDef& q : t.queries)
                if (q.master.compare(old, Qt::CaseInsensitive) == 0)
                    q.master = def.name;
        }
    }
    change(t, m_selection, QStringLiteral("Запрос"));
    // Tree rows are taken to follow the order of the template's queries; the count check covers a
    // tree without that row.
    if (index < m_queries->topLevelItemCount())
        m_queries->setCurrentItem(m_queries->topLevelItem(index));
    return index;
}

// Refuses while a band or a detail query names this query, because that link would then point at
// nothing.
void DesignerWindow::deleteQuery(int index)
{
    if (index < 0 || index >= m_template.queries.size())
        return;
    const QString name = m_template.queries[index].name;
    for (const Band& b : m_template.bands)
        if (b.query.compare(name, Qt::CaseInsensitive) == 0) {
            ui::warning(QStringLiteral("Запрос «%1» используется полосой «%2»").arg(name, b.name),
                        this);
            return;
        }
    for (const QueryDef& q : m_template.queries)
        if (q.master.compare(name, Qt::CaseInsensitive) == 0) {
            ui::warning(QStringLiteral("Запрос «%1» - главный для запроса «%2»").arg(name, q.name),
                        this);
            return;
        }
    if (!ui::confirm(QStringLiteral("Удалить запрос «%1»?").arg(name), this))
        return;
    Template t = m_template;
    t.queries.removeAt(index);
    change(t, m_selection, QStringLiteral("Удаление запроса"));
}

void DesignerWindow::editParameters()
{
    RunParametersDialog dialog(m_template.parameters, this);
    if (ui::exec(dialog) != QDialog::Accepted)
        return;
    Template t = m_template;
    t.parameters = dialog.parameters();
    change(t, m_selection, QStringLiteral("Параметры отчета"));
}

void DesignerWindow::pageSetup()
{
    PageSetupDialog dialog(m_template.page, this);
    if (ui::exec(dialog) != QDialog::Accepted)
        return;
    Template t = m_template;
    t.page = dialog.setup();
    // Objects stay inside their bands on a narrower page.
    for (int b = 0; b < t.bands.size(); ++b)
        for (ReportObject& o : t.bands[b].objects) {
            // t.page must be set before this, as constrained() takes the width from t. If it falls
            // from 1900 to 1700, an object at x 1600 and width 200 moves to x 1500.
            const QRect r = Edits::constrained(t, b, Edits::rect(o));
            o.x = r.x();
            o.y = r.y();
            o.width = r.width();
            o.height = r.height();
        }
    change(t, m_selection, QStringLiteral("Параметры страницы"));
}

} // namespace vorta::report::designer
