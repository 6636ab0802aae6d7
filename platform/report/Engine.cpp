/*
 * Turns a template into finished pages. A Run compiles the expressions, settles the run
 * parameters, opens the queries in one transaction and then lays the bands out through a Pager,
 * which calls back for the page header and footer. The Run is itself the resolver of the
 * expressions, so a name's value depends on the current rows, m_bandQuery, m_line and m_pager at
 * the moment of evaluation. That makes the order of steps matter: a row is selected before its
 * band is laid out, and added to the footers' totals afterwards. A template that mentions the page
 * total is laid out twice.
 */
#include "platform/report/Engine.h"

#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/expr/Error.h"
#include "platform/expr/Expression.h"
#include "platform/expr/NumberFormat.h"
#include "platform/expr/Totals.h"
#include "platform/report/Error.h"
#include "platform/report/ObjectLayout.h"
#include "platform/report/Pager.h"
#include "platform/report/ReportQuery.h"
#include "platform/report/TemplateNames.h"
#include "platform/report/TextMeasure.h"

#include <QLocale>
#include <cmath>
#include <memory>

namespace vorta::report {

namespace {

using expr::Expression;
using expr::Value;

// A piece of a text object: plain text, or an [expression] insert.
struct Segment
{
    QString literal;
    Expression expression;
    // Set only when the expression has aggregates. Copies of a segment share it, so an insert has
    // one running total.
    std::shared_ptr<expr::Totals> totals;
    // The detail query whose rows an aggregate adds up; null: the master rows.
    ReportQuery* home = nullptr;
};

struct CompiledObject
{
    const ReportObject* object = nullptr;
    QList<Segment> segments;
    Expression expression;
    std::shared_ptr<const QFont> font;
    const QFontMetricsF* metrics = nullptr;
    QImage image;
};

// m_footers and the lists from bandsOf() point at these elements, so m_bands must not grow once
// compileBands() has returned.
struct CompiledBand
{
    const Band* band = nullptr;
    QList<CompiledObject> objects;
    Expression condition;
    // The condition's value for the group now open; empty before the first one, which
    // startGroups() takes as a change.
    std::optional<Value> groupValue;
    ReportQuery* query = nullptr;
};

// Splits "Итого: [SUM(X)] грн." into its plain parts and inserts; brackets may nest and quoted
// strings may hold brackets. An unclosed bracket is plain text.
QList<std::pair<bool, QString>> splitInserts(const QString& text)
{
    // For N [F('a]')] x the scan starts at the first bracket, skips the quoted one and stops at
    // depth 0, giving the plain part "N ", the insert F('a]') and the plain part " x".
    QList<std::pair<bool, QString>> out;
    QString plain;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            plain += text[i++];
            continue;
        }
        // A doubled quote inside a string flips the flag twice, so the string goes on. Quotes
        // outside an insert have no effect, as the scan begins at a bracket.
        int depth = 0;
        bool quoted = false;
        qsizetype j = i;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (c == QLatin1Char('\''))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('['))
                ++depth;
            else if (!quoted && c == QLatin1Char(']') && --depth == 0)
                break;
        }
        // The scan ran off the end, so the rest, bracket included, joins the plain text gathered
        // before it.
        if (j >= text.size()) {
            plain += text.mid(i);
            break;
        }
        if (!plain.isEmpty())
            out.append({false, plain});
        plain.clear();
        out.append({true, text.mid(i + 1, j - i - 1)});
        i = j + 1;
    }
    if (!plain.isEmpty())
        out.append({false, plain});
    return out;
}

class Run : public expr::Resolver
{
public:
    Run(const Template& t, const RunContext& context) : m_template(t), m_context(context) {}

    // Compilation comes first because openQueries() links the compiled bands to their queries.
    // Parameters come before the queries, which may bind them as soon as they are fetched.
    PreparedReport prepare()
    {
        compileBands();
        askParameters();
        openQueries();
        PreparedReport report;
        report.pages = pass();
        // The first pass lays out with a page total of 0 and serves to count the pages; its pages
        // are then replaced. pass() resets totals, groups and row numbers, so the second starts
        // afresh.
        if (m_usesTotalPages) {
            m_totalPages = int(report.pages.size());
            report.pages = pass();
        }
        if (m_transaction && m_transaction->isActive())
            m_transaction->rollback();
        return report;
    }

    // Looks a name up in a fixed order: a dotted name as query and column, then the run
    // parameters, the built-in names, and last a column of the band's own query. A parameter
    // therefore hides a band field of the same name. The name must come in upper case; nullopt
    // means it is unknown.
    std::optional<Value> value(const QString& name) override
    {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            // Query and column found once per name; a row is then one index away.
            auto cached = m_fields.constFind(name);
            // A failed lookup is remembered too, as a null query. The kept pointers hold because
            // m_queries owns the queries through unique_ptr, so they stay put when the vector
            // grows.
            if (cached == m_fields.constEnd()) {
                ReportQuery* q = queryByName(name.left(dot));
                const int column = q ? q->column(name.mid(dot + 1)) : -1;
                cached = m_fields.insert(name, {column < 0 ? nullptr : q, column});
            }
            if (!cached->first)
                return std::nullopt;
            return cached->first->value(cached->second);
        }
        if (auto p = m_parameters.constFind(name); p != m_parameters.constEnd())
            return *p;
        // Outside a pass, as when parameter defaults are evaluated, there is no pager and the page
        // is 0.
        if (name == QLatin1String("PAGE#"))
            return Value::integer(m_pager ? m_pager->pageNumber() : 0);
        if (name == QLatin1String("TOTALPAGES#"))
            return Value::integer(m_totalPages);
        if (name == QLatin1String("LINE#"))
            return Value::integer(m_line);
        if (m_bandQuery)
            return field(*m_bandQuery, name);
        return std::nullopt;
    }

    std::optional<Value> call(const QString& name, const QList<Value>& args) override
    {
        if (m_context.userFunction)
            return m_context.userFunction(name, args);
        return std::nullopt;
    }

private:
    ReportQuery* queryByName(const QString& upperName)
    {
        for (auto& q : m_queries)
            if (q->upperName() == upperName)
                return q.get();
        return nullptr;
    }

    static std::optional<Value> field(const ReportQuery& q, const QString& upperField)
    {
        const int column = q.column(upperField);
        if (column < 0)
            return std::nullopt;
        return q.value(column);
    }

    static QString bandName(const Band& band)
    {
        return band.name.isEmpty() ? QString(names::word(names::kBands, band.kind)) : band.name;
    }

    static QString objectName(const Band& band, const ReportObject& o)
    {
        if (!o.name.isEmpty())
            return o.name;
        return QStringLiteral("%1 (%2)").arg(names::word(names::kObjects, o.kind),
                                             names::word(names::kBands, band.kind));
    }

    // Puts the object and the expression text before the expression's own message. Being noreturn,
    // it lets compile() and evaluate() end in a catch block without a return.
    [[noreturn]] static void expressionFailed(const QString& object, const QString& text,
                                              const expr::Error& e)
    {
        throw Error(QStringLiteral("Ошибка в объекте «%1», выражение «%2»: %3")
                        .arg(object, text, e.text()));
    }

    // Conditions, inserts, parameter defaults and query parameters are compiled through here, so a
    // mention of the page total in one of them turns on the second pass.
    Expression compile(const QString& object, const QString& text)
    {
        try {
            Expression e = Expression::compile(text);
            if (e.names().contains(QLatin1String("TOTALPAGES#")))
                m_usesTotalPages = true;
            return e;
        } catch (const expr::Error& e) {
            expressionFailed(object, text, e);
        }
    }

    Value evaluate(const QString& object, const Expression& e, const expr::Totals* totals = nullptr)
    {
        try {
            return e.evaluate(*this, totals);
        } catch (const expr::Error& error) {
            expressionFailed(object, e.text(), error);
        }
    }

    void compileBands()
    {
        for (const Band& band : m_template.bands) {
            CompiledBand cb;
            cb.band = &band;
            // A header without a condition compiles the constant 0, which does not change from row
            // to row, so the rows form one group.
            if (band.kind == Band::Kind::GroupHeader)
                cb.condition =
                    compile(bandName(band),
                            band.condition.isEmpty() ? QStringLiteral("0") : band.condition);
            for (const ReportObject& o : band.objects)
                cb.objects.append(compileObject(band, o));
            m_bands.append(std::move(cb));
        }
    }

    CompiledObject compileObject(const Band& band, const ReportObject& o)
    {
        CompiledObject co;
        co.object = &o;
        const QString name = objectName(band, o);
        switch (o.kind) {
        case ReportObject::Kind::Text:
            // The primitives take a share of this font in ObjectLayout::text(), so it can outlive
            // the run.
            co.font = std::make_shared<const QFont>(TextMeasure::font(o));
            co.metrics = &TextMeasure::metrics(*co.font);
            for (const auto& [insert, text] : splitInserts(o.text)) {
                Segment s;
                if (insert) {
                    s.expression = compile(name, text);
                    if (!s.expression.aggregates().empty())
                        s.totals = std::make_shared<expr::Totals>(s.expression);
                } else {
                    s.literal = text;
                }
                co.segments.append(std::move(s));
            }
            break;
        case ReportObject::Kind::CheckBox:
            co.expression = compile(name, o.text.isEmpty() ? QStringLiteral("0") : o.text);
            break;
        case ReportObject::Kind::Picture:
            if (!o.field.isEmpty())
                co.expression = compile(name, o.field);
            else
                co.image = QImage::fromData(o.png);
            break;
        default:
            break;
        }
        return co;
    }

    // Defaults are evaluated in template order and stored as they go, so a later default can use
    // an earlier parameter. A blank default gives today's date for a date and a
    // default-constructed Value otherwise.
    void askParameters()
    {
        for (const RunParameter& p : m_template.parameters) {
            Value v;
            if (!p.defaultValue.trimmed().isEmpty())
                v = evaluate(p.name, compile(p.name, p.defaultValue));
            else if (p.kind == RunParameter::Kind::Date)
                v = Value(QDate::currentDate());
            m_parameters.insert(p.name.toUpper(), v);
        }
        if (m_context.askParameters && !m_template.parameters.isEmpty()) {
            // The caller sees the names as the template spells them; the answers are stored under
            // upper-case keys, where value() and fetch() look.
            QHash<QString, Value> values;
            for (const RunParameter& p : m_template.parameters)
                values.insert(p.name, m_parameters.value(p.name.toUpper()));
            if (!m_context.askParameters(m_template, values))
                throw Cancelled();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                m_parameters.insert(it.key().toUpper(), it.value());
        }
    }

    // The steps build on each other: create the queries, link them to their masters, link the
    // bands, find where totals belong, then run the queries without a master. Detail queries wait
    // for runDetails(), since their parameters may depend on the master's row.
    void openQueries()
    {
        // No connection is needed here; the bands keep a null query, and runMaster() prints a data
        // band once.
        if (m_template.queries.isEmpty())
            return;
        if (!m_context.database || !m_context.database->isOpen())
            throw Error(QStringLiteral("Нет соединения с базой данных"));
        // One snapshot for all the run's queries, and no way to write through them.
        m_transaction = std::make_unique<db::Transaction>(
            *m_context.database, QStringList{QStringLiteral("read"), QStringLiteral("concurrency"),
                                             QStringLiteral("nowait")});
        try {
            m_transaction->start();
        } catch (const db::Error& e) {
            throw Error(e.message());
        }
        for (const QueryDef& def : m_template.queries) {
            auto q = std::make_unique<ReportQuery>(def, *m_context.database, *m_transaction);
            for (const QueryParam& p : def.params)
                q->params.insert(p.name.toUpper(), compile(def.name, p.expression));
            m_queries.push_back(std::move(q));
        }
        // A separate loop, because a detail may be listed before its master, which must exist to
        // be found.
        for (auto& q : m_queries) {
            if (q->def().master.isEmpty())
                continue;
            q->setMaster(queryByName(q->def().master.toUpper()));
            if (!q->master())
                throw Error(QStringLiteral("Запрос «%1»: нет главного запроса «%2»")
                                .arg(q->def().name, q->def().master));
        }
        for (CompiledBand& cb : m_bands) {
            if (cb.band->query.isEmpty())
                continue;
            cb.query = queryByName(cb.band->query.toUpper());
            if (!cb.query)
                throw Error(QStringLiteral("Полоса «%1»: нет запроса «%2»")
                                .arg(bandName(*cb.band), cb.band->query));
        }
        findTotalsHomes();
        for (auto& q : m_queries)
            if (!q->master())
                fetch(*q);
    }

    // An aggregate over fields of a detail query adds up that query's rows.
    void findTotalsHomes()
    {
        for (CompiledBand& cb : m_bands)
            for (CompiledObject& co : cb.objects)
                for (Segment& s : co.segments) {
                    if (!s.totals)
                        continue;
                    // SUM(D.QTY) gets D as its home when D has a master; otherwise the home stays
                    // null and the master loop feeds the total. If names from several detail
                    // queries occur, the last one wins.
                    for (const QString& n : s.expression.names()) {
                        ReportQuery* q = queryByName(n.section(QLatin1Char('.'), 0, 0));
                        if (q && q->master())
                            s.home = q;
                    }
                }
    }

    // Runs a query with its parameters bound by name: the query's own expressions, else a run
    // parameter or a field of the master of that name.
    void fetch(ReportQuery& q)
    {
        // A detail's master must already stand on the wanted row, as its fields are read now. A
        // name with no source stops the run instead of being bound as null.
        QHash<QString, QVariant> values;
        for (const QString& name : q.paramNames()) {
            Value v;
            if (auto e = q.params.constFind(name); e != q.params.constEnd())
                v = evaluate(q.def().name, *e);
            else if (auto p = m_parameters.constFind(name); p != m_parameters.constEnd())
                v = *p;
            else if (std::optional<Value> f = q.master() ? field(*q.master(), name) : std::nullopt)
                v = *f;
            else
                throw Error(
                    QStringLiteral("Запрос «%1»: не задан параметр «%2»").arg(q.def().name, name));
            values.insert(name, v.toVariant());
        }
        q.run(values);
    }

    QList<CompiledBand*> bandsOf(Band::Kind kind)
    {
        QList<CompiledBand*> out;
        for (CompiledBand& cb : m_bands)
            if (cb.band->kind == kind)
                out.append(&cb);
        return out;
    }

    CompiledBand* firstBand(Band::Kind kind)
    {
        const QList<CompiledBand*> all = bandsOf(kind);
        return all.isEmpty() ? nullptr : all.first();
    }

    static void resetTotals(CompiledBand* cb)
    {
        if (!cb)
            return;
        for (CompiledObject& co : cb->objects)
            for (Segment& s : co.segments)
                if (s.totals)
                    s.totals->reset();
    }

    // Feeds the current row to the totals whose home matches: null for master rows, the detail
    // query for its own rows. Without the match a detail total would also take in each master row.
    void addRow(CompiledBand* cb, const ReportQuery* home)
    {
        if (!cb)
            return;
        for (CompiledObject& co : cb->objects)
            for (Segment& s : co.segments)
                if (s.totals && s.home == home) {
                    try {
                        s.totals->add(*this);
                    } catch (const expr::Error& e) {
                        expressionFailed(objectName(*cb->band, *co.object), s.expression.text(), e);
                    }
                }
    }

    void addRowToFooters(const ReportQuery* home)
    {
        for (CompiledBand* f : m_footers)
            addRow(f, home);
    }

    QList<PreparedPage> pass()
    {
        for (CompiledBand& cb : m_bands) {
            resetTotals(&cb);
            cb.groupValue.reset();
        }
        m_footers.clear();
        for (Band::Kind k : {Band::Kind::GroupFooter, Band::Kind::MasterFooter, Band::Kind::Summary,
                             Band::Kind::PageFooter})
            m_footers.append(bandsOf(k));
        m_printed = 0;
        const PageSetup& page = m_template.page;
        const QSizeF paper = m_template.paperSize();
        const QRectF printable(page.left, page.top, paper.width() - page.left - page.right,
                               paper.height() - page.top - page.bottom);
        CompiledBand* header = firstBand(Band::Kind::PageHeader);
        CompiledBand* footer = firstBand(Band::Kind::PageFooter);
        Pager::Hooks hooks;
        hooks.pageStarted = [this, header] {
            if (header)
                m_pager->place(layout(*header, false));
        };
        hooks.pageEnding = [this, footer, printable] {
            if (!footer)
                return;
            m_pager->placeAt(layout(*footer, false), printable.bottom() - footer->band->height);
            // Reset after printing, so that the page footer's totals start again for the next page
            // while those of the other footers run on.
            resetTotals(footer);
        };
        Pager pager(paper, printable, footer ? footer->band->height : 0, hooks);
        // The hooks and PAGE# go through this pointer, so it must be set before the first band is
        // placed; it is cleared below because the pager is local.
        m_pager = &pager;
        if (CompiledBand* title = firstBand(Band::Kind::ReportTitle))
            print(*title, false);
        for (CompiledBand* master : bandsOf(Band::Kind::MasterData))
            runMaster(*master);
        if (CompiledBand* footerBand = firstBand(Band::Kind::MasterFooter))
            print(*footerBand, false);
        if (CompiledBand* summary = firstBand(Band::Kind::Summary))
            print(*summary, false);
        QList<PreparedPage> pages = pager.finish();
        m_pager = nullptr;
        return pages;
    }

    // Numbers the bands it prints from 0 across the pass, title and group bands included. Page
    // headers and footers bypass it and keep row -1.
    void print(CompiledBand& cb, bool data)
    {
        m_pager->place(layout(cb, data, m_printed++));
        if (cb.band->newPageAfter)
            m_pager->newPage();
    }

    // Without a query this acts as if there were a single row. For each row it closes and opens
    // groups, prints, adds to the totals and runs the details, in that order. With rows A 10, A
    // 20, B 5 grouped by letter, the third row finds the total at 30, prints the footer, resets it
    // and only then adds its 5.
    void runMaster(CompiledBand& master)
    {
        ReportQuery* q = master.query;
        const QList<CompiledBand*> headers = bandsOf(Band::Kind::GroupHeader);
        QList<CompiledBand*> footers = bandsOf(Band::Kind::GroupFooter);
        // Headers are listed from the outer group in, footers from the inner group out. Headers
        // H1, H2 with footers F2, F1 give F1, F2 after the reversal, so one index names both bands
        // of a group.
        std::reverse(footers.begin(), footers.end());
        const qsizetype rows = q ? q->rowCount() : 1;
        for (qsizetype i = 0; i < rows; ++i) {
            if (q)
                q->setCurrent(i);
            m_bandQuery = q;
            m_line = int(i) + 1;
            startGroups(headers, footers, q, i);
            print(master, true);
            addRowToFooters(nullptr);
            runDetails(q);
            // Asks after rows 200, 400 and so on: 450 rows give two calls, fewer than 200 give
            // none.
            if (m_context.progress && i % 200 == 199 && !m_context.progress(i + 1, rows))
                throw Cancelled();
        }
        // A changed condition closes a group, but the last groups have no row after them. They are
        // closed here from the inside out, with the last row current.
        if (rows > 0 && !headers.isEmpty()) {
            if (q)
                q->setCurrent(rows - 1);
            m_bandQuery = q;
            for (qsizetype g = headers.size() - 1; g >= 0; --g)
                if (g < footers.size())
                    print(*footers[g], false);
        }
    }

    // Closes the groups whose condition changed at this row and opens them again.
    void startGroups(const QList<CompiledBand*>& headers, const QList<CompiledBand*>& footers,
                     ReportQuery* q, qsizetype row)
    {
        // Searches from the outermost group for the first whose value differs; it and the groups
        // inside it restart. When the outer value goes from 1 to 2 and the inner stays 7, changed
        // is 0 and both reopen.
        qsizetype changed = -1;
        for (qsizetype g = 0; g < headers.size(); ++g) {
            const Value v = evaluate(bandName(*headers[g]->band), headers[g]->condition);
            if (!headers[g]->groupValue || !(*headers[g]->groupValue == v)) {
                changed = g;
                break;
            }
        }
        if (changed < 0)
            return;
        if (row > 0 && q) {
            // The footers describe the groups that ended, so their fields must come from the
            // previous row; the new row is selected again before the headers print.
            q->setCurrent(row - 1);
            for (qsizetype g = headers.size() - 1; g >= changed; --g)
                if (g < footers.size())
                    print(*footers[g], false);
            q->setCurrent(row);
        }
        for (qsizetype g = changed; g < headers.size(); ++g) {
            headers[g]->groupValue = evaluate(bandName(*headers[g]->band), headers[g]->condition);
            // Done after the old footer has printed its total and before the new group's first row
            // is added.
            if (g < footers.size())
                resetTotals(footers[g]);
            print(*headers[g], false);
        }
    }

    // Takes the bands whose query hangs directly on this master's query. The null check on the
    // master matters because a query without a master would otherwise match a master band without
    // a query.
    void runDetails(ReportQuery* master)
    {
        for (CompiledBand* detail : bandsOf(Band::Kind::DetailData)) {
            ReportQuery* d = detail->query;
            if (!d || d->master() != master || !master)
                continue;
            fetch(*d);
            for (qsizetype j = 0; j < d->rowCount(); ++j) {
                d->setCurrent(j);
                m_bandQuery = d;
                m_line = int(j) + 1;
                print(*detail, true);
                addRowToFooters(d);
            }
            d->setCurrent(-1);
            // Names without a query must mean the master's fields again, for the next detail's
            // parameters and for footers printed later.
            m_bandQuery = master;
        }
    }

    // Joins the plain parts and the evaluated inserts of one object. The raw value goes to
    // `single` only when one insert is the whole text: [X] passes on a number or date, while Sum:
    // [X] has two segments and leaves it untouched.
    QString text(const Band& band, CompiledObject& co, QVariant* single)
    {
        const ReportObject& o = *co.object;
        QString out;
        for (const Segment& s : co.segments) {
            if (s.expression.isNull()) {
                out += s.literal;
                continue;
            }
            const Value v = evaluate(objectName(band, o), s.expression, s.totals.get());
            if (co.segments.size() == 1 && (v.isNumber() || v.isDate()))
                *single = v.toVariant();
            if (!o.displayFormat.isEmpty() && v.isNumber())
                out += expr::NumberFormat::formatFloat(o.displayFormat, v);
            else if (!o.displayFormat.isEmpty() && v.isDate())
                out += expr::NumberFormat::formatDateTime(o.displayFormat, v.toDateTime());
            else if (v.isNumber())
                // A number printed as it stands still takes the reader's decimal point.
                out += v.toString().replace(QLatin1Char('.'), m_decimalPoint);
            else
                out += v.toString();
        }
        return out;
    }

    BandLayout layout(CompiledBand& cb, bool data, int row = -1)
    {
        BandLayout out;
        out.keepTogether = cb.band->keepTogether;
        out.items.reserve(cb.objects.size());
        for (CompiledObject& co : cb.objects)
            out.items.append(primitive(*cb.band, co, data, row));
        out.height = ObjectLayout::bandHeight(*cb.band, out.items);
        return out;
    }

    Primitive primitive(const Band& band, CompiledObject& co, bool data, int row)
    {
        const ReportObject& o = *co.object;
        Primitive p = ObjectLayout::shape(o, row, data);
        switch (o.kind) {
        case ReportObject::Kind::Text:
            ObjectLayout::text(p, o, co.font, *co.metrics, text(band, co, &p.value));
            break;
        case ReportObject::Kind::Picture:
            // Bytes that do not decode give a null image, for which PageRenderer draws just the
            // frame.
            if (co.expression.isNull())
                p.image = co.image;
            else
                p.image = QImage::fromData(
                    evaluate(objectName(band, o), co.expression).toVariant().toByteArray());
            break;
        case ReportObject::Kind::CheckBox:
            p.checked = evaluate(objectName(band, o), co.expression).toBool();
            break;
        default:
            break;
        }
        return p;
    }

    const Template& m_template;
    const RunContext& m_context;
    QList<CompiledBand> m_bands;
    QList<CompiledBand*> m_footers;
    QHash<QString, Value> m_parameters;
    QHash<QString, std::pair<ReportQuery*, int>> m_fields;
    // Declared before m_queries, which are built on it: members are destroyed in reverse order, so
    // the queries go first, also when an exception ends the run.
    std::unique_ptr<db::Transaction> m_transaction;
    std::vector<std::unique_ptr<ReportQuery>> m_queries;
    ReportQuery* m_bandQuery = nullptr;
    Pager* m_pager = nullptr;
    bool m_usesTotalPages = false;
    int m_totalPages = 0;
    int m_line = 0;
    int m_printed = 0;
    const QString m_decimalPoint = QLocale().decimalPoint();
};

} // namespace

// The Run holds both arguments by reference and ends with this call, so they need to live no
// longer than that.
PreparedReport Engine::prepare(const Template& t, const RunContext& context)
{
    Run run(t, context);
    return run.prepare();
}

} // namespace vorta::report
