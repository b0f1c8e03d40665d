// zeltctl report run as the real program against a simulated relay: the page
// is well-formed XHTML holding every parameter's value text, the differences
// and the state; a relay that does not answer, an unwritable target or an
// unreadable comparison file leave nothing written and say so by the exit status.
#include "LinkFixture.h"
#include "ProgramRun.h"
#include "model/CommissioningReportHtml.h"
#include "model/ParameterFile.h"
#include "model/ValueFormat.h"

#include <QString>
#include <QXmlStreamReader>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, so a page that was deleted also fails a
// comparison with its old content.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page's text content, or the parser's complaint.
struct ParsedPage {
    bool wellFormed = false;
    std::string error;
    std::string text; // the character data of every element, cells separated by '|'
};

// Flattens the page so that a table row can be found as one string: cells "П13" and "-100" become
// "П13|-100|". atEnd() also turns true on a parse error, so a malformed page ends the loop and is
// then reported through wellFormed and error.
ParsedPage parsePage(const std::string& html) {
    ParsedPage page;
    QXmlStreamReader reader(QByteArray::fromStdString(html));
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters())
            text += reader.text();
        else if (reader.isEndElement() && reader.name() == QStringLiteral("td"))
            text += QLatin1Char('|');
    }
    page.wellFormed = !reader.hasError();
    page.error = reader.errorString().toStdString();
    page.text = text.toStdString();
    return page;
}

// Strips leading spaces only, so a padded " 9" becomes "9". For text of spaces alone
// find_first_not_of returns npos and everything is erased.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

class ZeltctlReport : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zeltctl-report-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The relay is passed in each time because this fixture has none of its own; it must have its
    // pseudo-terminal started already.
    ProgramResult zeltctl(std::vector<std::string> args, const SimulatedRelay& relay) {
        for (const char* option : {"--port", relay.ptyPath().c_str(), "--baud", "115200"})
            args.emplace_back(option);
        RunOptions options;
        options.killAfterMs = 60000; // never hang the suite
        return runProgram(ZELTCTL_PATH, args, options);
    }
    std::string file(const char* name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_F(ZeltctlReport, WritesEveryValueTheDifferencesAndTheState) {
    SimulatedRelay relay(fastRelay());
    ASSERT_TRUE(relay.startPty());
    ParameterValues set{};
    // File and relay start out equal, both at the defaults, so the one parameter changed after the
    // loop is the only difference the report may count.
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        set[static_cast<std::size_t>(row)] = p.defaultValue;
        relay.setParameter(p.number, p.defaultValue);
    }
    relay.setParameter(0x13, 0x9C); // -100: differs from the file, signed
    ASSERT_TRUE(saveParameterFile(file("set.prm"), set).ok());

    const ProgramResult run = zeltctl({"report", "--out", file("r.html"), "--compare", file("set.prm")}, relay);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string html = slurp(file("r.html"));
    const ParsedPage page = parsePage(html);
    ASSERT_TRUE(page.wellFormed) << page.error;
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& p = catalogueRow(row);
        // Rows with maximum 0 are not looked for in the page.
        if (p.maximum == 0)
            continue;
        const std::uint8_t value = p.number == 0x13 ? 0x9C : p.defaultValue;
        // The expected row as parsePage() flattens it. The closing "|" matters: without it a value
        // of 1 would also match a cell holding 10.
        const std::string cells =
            formatParameterNumber(p.number) + "|" + p.name + "|" + trimmed(formatValue(p.flags, value)) + "|";
        EXPECT_NE(page.text.find(cells), std::string::npos) << cells;
    }
    // The difference row gives the relay's value first and the file's second, the reverse of what
    // prm diff prints.
    EXPECT_NE(page.text.find("П13|Коррекционное смещение АВх 0|-100|0|"), std::string::npos) << "difference";
    EXPECT_NE(page.text.find("Отличий: 1"), std::string::npos);
    EXPECT_NE(page.text.find(relay.ptyPath() + "|1|115200 бит/с|"), std::string::npos);
    EXPECT_NE(page.text.find("Подключен"), std::string::npos) << "decoded state";
    // Every parameter was answered, so the placeholder for an unread value must not appear
    // anywhere in the page.
    EXPECT_EQ(page.text.find(kValueNotReadText), std::string::npos);
}

// Each failure keeps the previous page as it was (or makes none) and exits
// with its own status.
TEST_F(ZeltctlReport, FailuresWriteNothing) {
    SimOptions silentOptions = fastRelay();
    // Zero replies: this relay is silent from the first request on.
    silentOptions.silentAfter = 0;
    SimulatedRelay silent(silentOptions);
    SimOptions mutedOptions = fastRelay();
    // This relay answers for the other parameters, so a single missing one must be enough to stop
    // the report.
    mutedOptions.mutedParameters = {0x51};
    SimulatedRelay muted(mutedOptions);
    ASSERT_TRUE(silent.startPty());
    ASSERT_TRUE(muted.startPty());
    std::ofstream(file("old.html")) << "previous";
    std::ofstream(file("bad.prm")) << "not parameters";
    // Holds the relay by reference, so both relays have to outlive the table.
    struct Case {
        const char* what;
        const SimulatedRelay& relay;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // The exit code tells the causes apart: 3 for a parameter not read, 2 for a target that can't
    // be written, 1 for a bad comparison file. The last three cases use the muted relay, which
    // alone would give 3, so they also show that a bad target or comparison file takes precedence
    // over the missing parameter.
    const Case cases[] = {
        {"silent relay", silent, {"--out", file("old.html")}, 3, "not written"},
        {"muted parameter", muted, {"--out", file("old.html")}, 3, "was not read; "},
        {"missing folder", muted, {"--out", file("no/r.html")}, 2, "cannot write"},
        {"folder as target", muted, {"--out", dir.string()}, 2, "cannot write"},
        {"bad comparison file", muted, {"--out", file("new.html"), "--compare", file("bad.prm")}, 1, "bad.prm"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult run = zeltctl(args, c.relay);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    }
    // Checked after all the cases, since two of them aim at this same page and neither may touch
    // it.
    EXPECT_EQ(slurp(file("old.html")), "previous");
    EXPECT_FALSE(fs::exists(file("new.html")));
    // The missing folder must not have been created for the page.
    EXPECT_FALSE(fs::exists(file("no")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 2); // old.html and bad.prm, no temporary left
}

} // namespace
