// Painting one viewport of the connection list (ListScene) with 10 and with
// 10,000 entries, rendered into an image on Qt's offscreen platform; and
// following one profile changed on disk, with 10,000 entries and with 10.

#include "bench/ListScene.h"
#include "bench/SideBySide.h"
#include "ui/TApplication.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

std::map<int, std::unique_ptr<ListScene>> &Scenes()
{
    static std::map<int, std::unique_ptr<ListScene>> scenes;
    return scenes;
}

ListScene &SceneWith(int count)
{
    std::unique_ptr<ListScene> &scene = Scenes()[count];
    if (!scene)
        scene = std::make_unique<ListScene>(count);
    return *scene;
}

void BM_ViewportPaint(benchmark::State &state)
{
    const int count = static_cast<int>(state.range(0));
    ListScene &scene = SceneWith(count);
    for (auto _ : state) {
        scene.PaintViewport();
        benchmark::ClobberMemory();
    }
    if (scene.RowCount() != count)
        state.SkipWithError("the list does not hold every profile");
    state.counters["top_row"] = scene.TopRow();
    // What was painted, for a look at it.
    if (const QString folder = qEnvironmentVariable("BENCH_VIEWPORT_IMAGES"); !folder.isEmpty())
        scene.SaveViewport(folder);
}

// Both sizes in turns: the figures that the table of scripts/bench takes.
void BM_ViewportPaintManyVsFew(benchmark::State &state)
{
    ListScene &many = SceneWith(10000);
    ListScene &few = SceneWith(10);
    SideBySide pair("many", "few", 1);
    for (auto _ : state) {
        pair.Turn([&] { many.PaintViewport(); }, [&] { few.PaintViewport(); });
        benchmark::ClobberMemory();
    }
    pair.Report(state);
}

// One profile changed elsewhere, followed by the window with 10,000 entries
// against 10: the catalogue reads the one file, and the view catches up.
void BM_FollowOneChangeManyVsFew(benchmark::State &state)
{
    ListScene &many = SceneWith(10000);
    ListScene &few = SceneWith(10);
    SideBySide pair("many", "few", 1);
    for (auto _ : state) {
        many.ChangeOnDisk();
        few.ChangeOnDisk();
        pair.Turn([&] { many.FollowChange(); }, [&] { few.FollowChange(); });
    }
    if (many.RowCount() < 10000 || few.RowCount() < 10)
        state.SkipWithError("the list lost profiles");
    pair.Report(state);
}

} // namespace

BENCHMARK(BM_ViewportPaint)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewportPaintManyVsFew)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FollowOneChangeManyVsFew)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object: its fonts stand in for the
    // Windows ones as they do on the screen.
    TApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The views go before the application object.
    Scenes().clear();
    benchmark::Shutdown();
    return 0;
}
