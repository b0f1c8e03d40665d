// zeltctl groups: the ten parameter groups with their live-value runs.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ParameterCatalogue.h"

#include <cstdio>
#include <string>

namespace {
// The heading and the row format are separate strings that must keep the same six columns in the
// same order.
int runGroups(const ParsedCommandLine&) {
    std::printf("group\ttitle\tfirst\trows\tlive_first\tlive_count\n");
    for (int group = 0; group < kGroupCount; ++group) {
        const ParameterGroup& g = parameterGroups()[group];
        // A negative first live value marks a group without one; "-" keeps the column filled for
        // tools that split on tabs.
        const std::string liveFirst = g.firstLiveValue >= 0 ? std::to_string(g.firstLiveValue) : "-";
        std::printf("%d\t%s\t%d\t%d\t%s\t%d\n", group, g.title, g.firstRow, g.rowCount, liveFirst.c_str(),
                    g.liveValueCount);
    }
    return 0;
}

// No operand limits are given, so both stay at their default of 0.
CommandRegistration groupsCommandRegistration{
    {
        .name = "groups",
        .brief = "the ten parameter groups",
        .summary = "The ten parameter groups with their first row, row count and live-value run, as\n"
                   "tab-separated text.",
    },
    runGroups};
} // namespace
