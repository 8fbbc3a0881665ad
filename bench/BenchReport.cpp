// Turns the figures of one benchmark run into the table of ratios that
// scripts/bench prints (markdown):
//
//   bench_report --store FILE --viewport FILE --startup FILE
//
// --store and --viewport are Google Benchmark JSON outputs of the
// side-by-side benchmarks (run with repetitions; the medians of their
// counters are taken), --startup is the output of bench_startup (medians over
// its rounds; a start-up ratio is the median of the ratios of each round,
// whose programs ran seconds apart). Each ratio sets two figures of the same
// run side by side. A goal is only shown as met or missed: nothing here fails
// on a figure.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

QJsonObject ReadJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        throw std::runtime_error(path.toStdString() + ": " + error.errorString().toStdString());
    return document.object();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median over the repetitions of each counter of each benchmark, keyed
// "<run name>:<counter>" (the side-by-side benchmarks count their two
// figures and the ratio: see SideBySide).
QMap<QString, double> CounterMedians(const QJsonObject &output)
{
    static const QStringList notCounters = {"name", "family_index", "per_family_instance_index", "run_name",
                                            "run_type", "repetitions", "repetition_index", "threads",
                                            "iterations", "real_time", "cpu_time", "time_unit"};
    QMap<QString, std::vector<double>> samples;
    for (const QJsonValue &value : output.value("benchmarks").toArray()) {
        const QJsonObject run = value.toObject();
        if (run.value("run_type").toString() != "iteration" || run.contains("error_occurred"))
            continue;
        for (auto it = run.begin(); it != run.end(); ++it) {
            if (it.value().isDouble() && !notCounters.contains(it.key()))
                samples[run.value("run_name").toString() + ":" + it.key()].push_back(it.value().toDouble());
        }
    }
    QMap<QString, double> medians;
    for (auto it = samples.begin(); it != samples.end(); ++it)
        medians[it.key()] = Median(it.value());
    return medians;
}

struct Startup {
    double firstPaintMs = 0;   // medians over the rounds
    double maxRssMiB = 0;
    int runs = 0;
    QMap<int, double> paintByRound;
    QMap<int, double> rssByRound;
};

QMap<QString, Startup> StartupMedians(const QJsonObject &output)
{
    QMap<QString, Startup> variants;
    for (const QJsonValue &value : output.value("runs").toArray()) {
        const QJsonObject run = value.toObject();
        if (!run.value("painted").toBool())
            continue;
        Startup &s = variants[run.value("variant").toString()];
        const int round = run.value("round").toInt();
        s.paintByRound[round] = run.value("first_paint_ms").toDouble();
        s.rssByRound[round] = run.value("max_rss_kib").toDouble() / 1024;
    }
    for (Startup &s : variants) {
        const QList<double> paint = s.paintByRound.values(), rss = s.rssByRound.values();
        s.firstPaintMs = Median({paint.begin(), paint.end()});
        s.maxRssMiB = Median({rss.begin(), rss.end()});
        s.runs = static_cast<int>(paint.size());
    }
    return variants;
}

// The median over the rounds of `combine`(a's figure, b's figure) of the same
// round: the programs of one round ran seconds apart, under the same load.
template <typename Combine>
double PerRound(const QMap<int, double> &a, const QMap<int, double> &b, Combine combine)
{
    std::vector<double> values;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.contains(it.key()))
            values.push_back(combine(it.value(), b.value(it.key())));
    return Median(values);
}

double Need(const QMap<QString, double> &medians, const QString &name)
{
    if (!medians.contains(name))
        throw std::runtime_error("no figure for " + name.toStdString());
    return medians.value(name);
}

Startup Need(const QMap<QString, Startup> &medians, const QString &name)
{
    if (!medians.contains(name))
        throw std::runtime_error("no start-up figure for " + name.toStdString());
    return medians.value(name);
}

QString Figure(double value, const char *unit)
{
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : 2;
    return QString::number(value, 'f', decimals) + QString::fromUtf8(unit);
}

// One row of the table; the goal, where there is one, is an upper bound of
// `value`.
QString Row(const QString &what, const QString &ours, const QString &reference, double value,
            const QString &shown, std::optional<double> goal, const QString &goalText)
{
    const QString verdict = !goal ? QStringLiteral("—")
                          : value <= *goal ? QStringLiteral("met")
                                           : QStringLiteral("**missed**");
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
        .arg(what, ours, reference, shown, goal ? goalText : QStringLiteral("—"), verdict);
}

void PrintTable(const QStringList &rows)
{
    std::puts("| measure | ours | reference | ratio | goal | |");
    std::puts("|---|---:|---:|---:|---|---|");
    for (const QString &row : rows)
        std::puts(row.toUtf8().constData());
}

QString Ratio(double ratio)
{
    return QString::number(ratio, 'f', 2) + QStringLiteral("×");
}

} // namespace

int main(int argc, char **argv)
{
    try {
        QMap<QString, QString> files;
        for (int i = 1; i + 1 < argc; i += 2)
            files[QString::fromLocal8Bit(argv[i])] = QString::fromLocal8Bit(argv[i + 1]);
        for (const char *needed : {"--store", "--viewport", "--startup"})
            if (!files.contains(needed))
                throw std::runtime_error(std::string("missing ") + needed + " FILE");

        const auto store = CounterMedians(ReadJson(files["--store"]));
        const auto viewport = CounterMedians(ReadJson(files["--viewport"]));
        const auto startup = StartupMedians(ReadJson(files["--startup"]));
        QStringList table;

        auto listing = [&](int count, const char *counter) {
            return Need(store, QStringLiteral("BM_ListingVsFloor/%1:%2").arg(count).arg(counter));
        };
        const struct {
            int count;
            const char *shown;
        } sizes[] = {{100, "100"}, {1000, "1,000"}, {10000, "10,000"}};
        for (const auto &size : sizes) {
            const int count = size.count;
            table << Row(QStringLiteral("listing %1 profiles vs. readdir + read floor").arg(size.shown),
                         Figure(listing(count, "listing_us") / 1000, " ms"),
                         Figure(listing(count, "floor_us") / 1000, " ms"), listing(count, "ratio"),
                         Ratio(listing(count, "ratio")),
                         count == 10000 ? std::optional<double>(2.0) : std::nullopt, QStringLiteral("≤ 2×"));
        }
        // (ours 10,000 / ours 1,000) / (floor 10,000 / floor 1,000) is the
        // ratio at 10,000 over the ratio at 1,000, each taken side by side.
        const double growth = listing(10000, "ratio") / listing(1000, "ratio");
        table << Row(QStringLiteral("listing growth 1,000 → 10,000 vs. the floor's growth"),
                     Figure(listing(10000, "listing_us") / listing(1000, "listing_us"), "×"),
                     Figure(listing(10000, "floor_us") / listing(1000, "floor_us"), "×"), growth, Ratio(growth),
                     1.15, QStringLiteral("≤ 1.15×"));

        const double readRatio = Need(store, "BM_ProfileReadVsInih:ratio");
        table << Row(QStringLiteral("reading one profile vs. inih"),
                     Figure(Need(store, "BM_ProfileReadVsInih:ours_us"), " µs"),
                     Figure(Need(store, "BM_ProfileReadVsInih:inih_us"), " µs"), readRatio, Ratio(readRatio), 1.0,
                     QStringLiteral("≤ 1.0×"));

        const Startup minimal = Need(startup, "minimal");
        auto startupRow = [&](const QString &what, const QString &variant, std::optional<double> goal) {
            const Startup s = Need(startup, variant);
            const double ratio =
                PerRound(s.paintByRound, minimal.paintByRound, [](double a, double b) { return a / b; });
            table << Row(what, Figure(s.firstPaintMs, " ms"), Figure(minimal.firstPaintMs, " ms"), ratio,
                         Ratio(ratio), goal, QStringLiteral("≤ 1.3×"));
        };
        startupRow(QStringLiteral("start-up to first paint, 1,000 profiles, vs. minimal window"),
                   QStringLiteral("program-1000"), 1.3);
        startupRow(QStringLiteral("  … minimal window with one line of text"), QStringLiteral("minimal-text"),
                   std::nullopt);
        startupRow(QStringLiteral("  … the program with no profile"), QStringLiteral("program-0"), std::nullopt);
        startupRow(QStringLiteral("  … the program with 10,000 profiles"), QStringLiteral("program-10000"),
                   std::nullopt);
        for (const char *compare : {"compare-1000", "compare-10000"}) {
            if (startup.contains(compare))
                startupRow(QStringLiteral("  … the other build (%1)").arg(compare), compare, std::nullopt);
        }

        auto memoryRow = [&](const QString &what, const QString &variant, std::optional<double> goal) {
            const Startup s = Need(startup, variant);
            const double more =
                PerRound(s.rssByRound, minimal.rssByRound, [](double a, double b) { return a - b; });
            table << Row(what, Figure(s.maxRssMiB, " MiB"), Figure(minimal.maxRssMiB, " MiB"), more,
                         QStringLiteral("+%1").arg(Figure(more, " MiB")), goal, QStringLiteral("≤ +20 MiB"));
        };
        memoryRow(QStringLiteral("peak memory, 10,000 profiles, vs. minimal window"),
                  QStringLiteral("program-10000"), 20.0);
        memoryRow(QStringLiteral("  … with 1,000 profiles"), QStringLiteral("program-1000"), std::nullopt);

        const double paintRatio = Need(viewport, "BM_ViewportPaintManyVsFew:ratio");
        table << Row(QStringLiteral("painting one viewport, 10,000 entries vs. 10"),
                     Figure(Need(viewport, "BM_ViewportPaintManyVsFew:many_us"), " µs"),
                     Figure(Need(viewport, "BM_ViewportPaintManyVsFew:few_us"), " µs"), paintRatio,
                     Ratio(paintRatio), 1.2, QStringLiteral("≤ 1.2×"));
        const double followRatio = Need(viewport, "BM_FollowOneChangeManyVsFew:ratio");
        table << Row(QStringLiteral("following one profile changed elsewhere, 10,000 entries vs. 10"),
                     Figure(Need(viewport, "BM_FollowOneChangeManyVsFew:many_us"), " µs"),
                     Figure(Need(viewport, "BM_FollowOneChangeManyVsFew:few_us"), " µs"), followRatio,
                     Ratio(followRatio), 3.0, QStringLiteral("≤ 3×"));

        PrintTable(table);
        std::printf("\nIn-process figures: CPU time, the two sides of each ratio timed in turns in one "
                    "benchmark; medians over the repetitions. "
                    "Start-up: wall time from fork to the window painted whole and peak resident memory, "
                    "medians over %d rounds; ratios and differences are the medians of those of each round.\n",
                    minimal.runs);
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_report: %s\n", error.what());
        return 1;
    }
}
