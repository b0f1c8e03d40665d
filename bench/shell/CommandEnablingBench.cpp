// The command enabling runs every time the event loop goes idle. This
// measures it against one pass of an idle event loop (the baseline) in the
// same run, and the view's full repaint with the summary panel showing:
//   build/bench/shell/command_enabling_bench   (offscreen by default)
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"
#include "views/CZELTConfigurationView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

struct Shell {
    MemoryProfile profile;
    CZELTConfigurationDoc document{profile};
    CMainFrame frame{document, profile};
};

Shell* shell = nullptr;

void EventLoopPass(benchmark::State& state) {
    for (auto _ : state)
        QCoreApplication::processEvents();
}

void UpdateCommandStates(benchmark::State& state) {
    shell->document.devices[0].setLinkState(1);
    for (auto _ : state)
        shell->frame.updateCommandStates();
}

void RepaintViewWithSummary(benchmark::State& state) {
    CZELTConfigurationView& view = *shell->frame.GetConfigurationView();
    for (auto _ : state)
        view.repaint();
}

BENCHMARK(EventLoopPass);
BENCHMARK(UpdateCommandStates);
BENCHMARK(RepaintViewWithSummary);

// Prints each benchmark's time as a ratio to the idle event-loop pass.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double baseline = times_["EventLoopPass"];
        for (const auto& [name, time] : times_)
            std::printf("%-24s %8.3f x one idle event-loop pass\n", name.c_str(), baseline > 0 ? time / baseline : 0);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    auto instance = std::make_unique<Shell>();
    shell = instance.get();
    shell->frame.show();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
