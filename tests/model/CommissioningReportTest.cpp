// The report's content from a snapshot: only values the record holds are
// shown, the others marked; the state only when one was heard; every text of
// the page escaped.
#include "model/CommissioningReport.h"
#include "model/CommissioningReportHtml.h"

#include <gtest/gtest.h>

namespace {

// Gives a source in which each row holds its catalogue default with status Read, so a test alters
// only the rows it is about and unknownValues would otherwise be 0. The parameter file and the
// state flag are left as ReportSource sets them, and the tests add them when needed.
ReportSource readSource() {
    ReportSource source;
    source.portName = "COM2";
    source.baud = 19200;
    source.address = 4;
    for (int row = 0; row < kParameterCount; ++row) {
        source.values.parameterValues[static_cast<std::size_t>(row)] = catalogueRow(row).defaultValue;
        source.values.parameterStates[static_cast<std::size_t>(row)] = {ParameterStatus::Read};
    }
    return source;
}

TEST(CommissioningReport, ShowsOnlyValuesTheRecordHolds) {
    struct Case {
        ParameterState state;
        bool shown;
        const char* origin;
    };
    // A null origin asks only for some non-empty text; the other cases pin the exact wording. A
    // failed write still shows the 7, since the record holds that value, while a failed read hides
    // it.
    const Case cases[] = {
        {{ParameterStatus::Read}, true, "считан"},
        {{ParameterStatus::Written}, true, "записан"},
        {{ParameterStatus::Loaded}, true, nullptr},
        {{ParameterStatus::Edited}, true, nullptr},
        {{ParameterStatus::WriteFailed, ParameterFailure::NoReply}, true, "не записан: нет ответа"},
        {{ParameterStatus::NotRead}, false, "не считан"},
        {{ParameterStatus::ReadFailed, ParameterFailure::BadReply}, false, nullptr},
    };
    constexpr int kRow = 40;
    for (const Case& c : cases) {
        ReportSource source = readSource();
        source.values.parameterValues[kRow] = 7;
        source.values.parameterStates[kRow] = c.state;
        const CommissioningReport report = assembleCommissioningReport(source);
        const ParameterTableRow& row = report.parameters[kRow];
        EXPECT_EQ(row.valueText, c.shown ? "7" : kValueNotReadText) << int(c.state.status);
        EXPECT_EQ(row.rawText, c.shown ? "0x07" : "") << int(c.state.status);
        // One row was altered, so one hidden value gives exactly 1 and a shown one gives 0.
        EXPECT_EQ(report.unknownValues, c.shown ? 0 : 1) << int(c.state.status);
        EXPECT_FALSE(row.originText.empty());
        if (c.origin) {
            EXPECT_EQ(row.originText, c.origin);
        }
    }
}

TEST(CommissioningReport, DifferencesAndStateOnlyWhenKnown) {
    ReportSource source = readSource();
    source.values.parameterStates[41] = {ParameterStatus::ReadFailed, ParameterFailure::NoReply};
    // Copied after the defaults are filled in, so the file equals the device byte for byte until
    // row 40 becomes 9. Row 41 counts as a difference through its failed read alone, its two bytes
    // being equal.
    ParameterValues file = source.values.parameterValues;
    file[40] = 9;
    source.file = file;
    // Holds the four characters that must be escaped in the page: both angle brackets, the
    // ampersand and the double quote.
    source.fileName = "a<b>&\"c\".prm";
    CommissioningReport report = assembleCommissioningReport(source);
    ASSERT_EQ(report.differences.size(), 2u); // the changed row, and the one whose read failed
    EXPECT_EQ(report.differences[0].fileText, "9");
    EXPECT_EQ(report.differences[1].deviceText, kValueNotReadText);
    EXPECT_TRUE(report.state.empty());
    std::string html = commissioningReportHtml(report);
    EXPECT_NE(html.find("a&lt;b&gt;&amp;&quot;c&quot;.prm"), std::string::npos);
    EXPECT_EQ(html.find("a<b>"), std::string::npos);
    EXPECT_NE(html.find("Состояние не получено"), std::string::npos);
    EXPECT_NE(html.find("<td>COM2</td><td>4</td><td>19200 бит/с</td>"), std::string::npos);

    // The same source is used again with only the state added, so the "not received" notice must
    // give way to the eight state entries. Link state 1 is worded in the entry at index 5.
    source.stateKnown = true;
    source.values.linkState = 1;
    report = assembleCommissioningReport(source);
    ASSERT_EQ(report.state.size(), 8u);
    EXPECT_EQ(report.state[5].value, "Подключен");
    html = commissioningReportHtml(report);
    EXPECT_EQ(html.find("Состояние не получено"), std::string::npos);
    EXPECT_EQ(html.find("<img"), std::string::npos);
}

} // namespace
