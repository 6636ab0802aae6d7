// Grid model and title-sort benchmarks over one million rows. Prints Google Benchmark's table
// and then the ratios of each measured path to its plain baseline, all from this one run.
#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "platform/grid/DBGrid.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/GridRoles.h"
#include "platform/db/AbstractDataSet.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 1'000'000;
constexpr int kPageRows = 30;
constexpr int kColumns = 4;

struct Source
{
    std::vector<int> keys;
    std::vector<qint64> amounts; // cents
    std::vector<QString> names;
    std::vector<QDate> dates;
};

const Source& source()
{
    static const Source s = [] {
        Source out;
        std::mt19937 random(42);
        std::uniform_int_distribution<int> amount(0, 500); // many equal amounts: the second key matters
        std::uniform_int_distribution<int> letter(0, 31);
        std::uniform_int_distribution<int> day(0, 3650);
        out.keys.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            out.keys.push_back(i + 1);
            out.amounts.push_back(amount(random) * 100 + 25);
            QString name;
            for (int c = 0; c < 8; ++c)
                name += QChar(0x0410 + letter(random));
            out.names.push_back(name);
            out.dates.push_back(QDate(2000, 1, 1).addDays(day(random)));
        }
        return out;
    }();
    return s;
}

// A million generated order rows held in memory.
class BenchDataSet : public vorta::db::AbstractDataSet
{
protected:
    void doOpen() override
    {
        using vorta::db::FieldType;
        removeDataFields();
        addDataField(u"IDKEY"_s, FieldType::Integer);
        addDataField(u"TEXT"_s, FieldType::String, 40);
        addDataField(u"AMOUNT"_s, FieldType::Decimal, 0, 2);
        addDataField(u"IDDATE"_s, FieldType::Date);
        const Source& s = source();
        reserveRows(kRows);
        for (int i = 0; i < kRows; ++i) {
            appendRow({s.keys[i], s.names[i],
                       QVariant::fromValue(vorta::db::Decimal(s.amounts[i], 2)), s.dates[i]});
        }
    }
};

BenchDataSet& dataSet()
{
    static BenchDataSet* ds = [] {
        auto* d = new BenchDataSet;
        d->open();
        d->field(2)->setDisplayFormat(u"#,##0.00"_s);
        return d;
    }();
    return *ds;
}

// One screen of a scrolling grid per iteration: the rows of a page, every column, the text the
// cells show and the raw value the footers read, the page moving down by a screen each time.
void BM_ModelDataScroll(benchmark::State& state)
{
    vorta::grid::DataSetModel model(&dataSet());
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + kPageRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                const QModelIndex index = model.index(r, c);
                benchmark::DoNotOptimize(model.data(index, Qt::DisplayRole));
                benchmark::DoNotOptimize(model.data(index, vorta::grid::RawValueRole));
            }
        }
        top = (top + kPageRows) % (kRows - kPageRows);
    }
    state.SetItemsProcessed(state.iterations() * kPageRows * kColumns);
}

// The same cells read straight from the data set, without the model.
void BM_DataSetDirectScroll(benchmark::State& state)
{
    const BenchDataSet& ds = dataSet();
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + kPageRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                benchmark::DoNotOptimize(ds.displayText(r, c));
                benchmark::DoNotOptimize(ds.value(r, c));
            }
        }
        top = (top + kPageRows) % (kRows - kPageRows);
    }
    state.SetItemsProcessed(state.iterations() * kPageRows * kColumns);
}

// Two title clicks (amount, then Ctrl+name) sorting the million rows in memory.
void BM_TitleSortTwoKeys(benchmark::State& state)
{
    vorta::grid::DataSetModel model(&dataSet());
    vorta::grid::DBGrid grid;
    grid.setModel(&model);
    QObject::connect(&grid, &vorta::grid::DBGrid::sortMarkingChanged,
                     [&] { model.sortByFields(grid.sortKeys()); });
    const int amount = grid.columnByField(u"AMOUNT"_s);
    const int name = grid.columnByField(u"TEXT"_s);
    for (auto _ : state) {
        state.PauseTiming();
        grid.clearSortMarkers();
        dataSet().sortBy({});
        grid.titleClick(amount); // marks amount ascending and sorts by it alone
        state.ResumeTiming();
        grid.titleClick(name, Qt::ControlModifier); // the two-key sort measured
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same two-key sort asked of the data set directly, without a grid or model.
void BM_DataSetSortTwoKeys(benchmark::State& state)
{
    using vorta::db::SortKey;
    for (auto _ : state) {
        state.PauseTiming();
        dataSet().sortBy({SortKey{u"AMOUNT"_s, Qt::AscendingOrder}});
        state.ResumeTiming();
        dataSet().sortBy({SortKey{u"AMOUNT"_s, Qt::AscendingOrder},
                          SortKey{u"TEXT"_s, Qt::AscendingOrder}});
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same two-key order over the same values in a plain vector of structs.
void BM_VectorSortTwoKeys(benchmark::State& state)
{
    struct Row
    {
        qint64 amount;
        QString name;
        int key;
    };
    const Source& s = source();
    std::vector<Row> base;
    base.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        base.push_back({s.amounts[i], s.names[i], s.keys[i]});
    std::vector<Row> rows;
    for (auto _ : state) {
        state.PauseTiming();
        rows = base;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.amount < b.amount; });
        state.ResumeTiming();
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            if (a.amount != b.amount)
                return a.amount < b.amount;
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ModelDataScroll);
BENCHMARK(BM_DataSetDirectScroll);
BENCHMARK(BM_TitleSortTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DataSetSortTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VectorSortTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text: the output is read in logs and terminals alike.
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    dataSet(); // build the million rows before timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto ratio = [&](const char* a, const char* b) {
        const auto x = reporter.times.find(a);
        const auto y = reporter.times.find(b);
        if (x != reporter.times.end() && y != reporter.times.end() && y->second > 0)
            std::printf("%-28s / %-28s = %.2f\n", a, b, x->second / y->second);
    };
    std::printf("\nRatios (one run, %d rows):\n", kRows);
    ratio("BM_ModelDataScroll", "BM_DataSetDirectScroll");
    ratio("BM_TitleSortTwoKeys/iterations:3", "BM_VectorSortTwoKeys/iterations:3");
    ratio("BM_TitleSortTwoKeys/iterations:3", "BM_DataSetSortTwoKeys/iterations:3");
    ratio("BM_DataSetSortTwoKeys/iterations:3", "BM_VectorSortTwoKeys/iterations:3");
    return 0;
}
