// Building and refreshing the table of all 105 parameters, painted, against
// the 100 ms refresh period it must stay within a tenth of, and against the
// group panel's refresh of its 15 rows (the baseline measured in this run):
//   build/bench/panels/all_parameters_table_bench   (offscreen by default)
#include "model/CZELTConfigurationDoc.h"
#include "shell/CMainFrame.h"
#include "views/CZELTConfigurationView.h"
#include "views/DevicePanel.h"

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

CZELTConfigurationView& view() { return *shell->frame.GetConfigurationView(); }

// Every parameter gets a new value, so every value cell changes.
void changeAllValues(std::uint8_t& seed) {
    std::array<std::uint8_t, kParameterCount> values{};
    ++seed;
    for (int row = 0; row < kParameterCount; ++row)
        values[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(seed + row);
    shell->document.devices[0].setParameterValues(values);
}

void refreshPainted(benchmark::State& state, PanelKind kind, std::uint16_t subIndex, bool change) {
    view().SelectPanel(0, panelIndex(kind), subIndex);
    QCoreApplication::processEvents();
    std::uint8_t seed = 0;
    for (auto _ : state) {
        if (change)
            changeAllValues(seed);
        view().shownPanel()->Refresh();
        view().repaint();
    }
}

void GroupPanelRefreshChanged(benchmark::State& state) { refreshPainted(state, PanelKind::GroupParameters, 2, true); }
void TableRefreshChanged(benchmark::State& state) { refreshPainted(state, PanelKind::AllParameters, 0, true); }
void TableRefreshUnchanged(benchmark::State& state) { refreshPainted(state, PanelKind::AllParameters, 0, false); }

// Leaving the table and showing it again: every cell filled anew.
void TableBuild(benchmark::State& state) {
    std::uint8_t seed = 0;
    for (auto _ : state) {
        view().SelectPanel(0, panelIndex(PanelKind::Summary), 0);
        changeAllValues(seed);
        view().SelectPanel(0, panelIndex(PanelKind::AllParameters), 0);
        view().repaint();
    }
}

BENCHMARK(GroupPanelRefreshChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(TableBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(TableRefreshChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(TableRefreshUnchanged)->Unit(benchmark::kMillisecond);

// Prints each time as a share of the refresh period and as a ratio to the
// group panel's refresh.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime(); // in ms
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double baseline = times_["GroupPanelRefreshChanged"];
        const double period = CZELTConfigurationView::kRefreshPeriodMs;
        for (const auto& [name, time] : times_)
            std::printf("%-26s %7.3f ms = %.3f of the %.0f ms refresh (budget 0.100), %.2f x group panel refresh\n",
                        name.c_str(), time, time / period, period, baseline > 0 ? time / baseline : 0);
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
    shell->frame.resize(1000, 700);
    shell->frame.show();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
