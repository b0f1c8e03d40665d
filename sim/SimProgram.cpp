/*
 * Handles the steps that come before serving: it parses the command line, answers the options that
 * only print something, and loads the starting parameters. `serve` is called only with options
 * that passed every check of the parser, and its result becomes the exit status.
 */
#include "sim/SimProgram.h"

#include "model/ParameterCatalogue.h"
#include "model/ParameterFile.h"

#include "ZeltVersion.h"

#include <iostream>

int runSimProgram(int argc, char** argv, int (*serve)(const SimProgramOptions&)) {
    SimProgramOptions options;
    try {
        options = parseSimCommandLine(argc, argv);
    } catch (const SimUsageError& error) {
        std::cerr << "zelt-sim: " << error.what() << "\nTry 'zelt-sim --help' for the options.\n";
        return kSimUsageExit;
    }
    if (options.help) {
        std::cout << simUsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "zelt-sim " ZELT_VERSION "\n";
        return 0;
    }
    return serve(options);
}

bool loadStartParameters(const std::string& path, const std::function<void(int number, std::uint8_t value)>& set) {
    if (path.empty())
        return true;
    ParameterValues values{};
    const ParameterFileResult loaded = loadParameterFile(path, values);
    if (!loaded.ok()) {
        std::cerr << "zelt-sim: cannot use " << path << ": " << loaded.description() << '\n';
        return false;
    }
    // The values are in catalogue order, so each row's parameter number is looked up. The loop
    // runs only after the whole file has loaded; an unusable file therefore sets nothing.
    for (int row = 0; row < kParameterCount; ++row)
        set(catalogueRow(row).number, values[row]);
    return true;
}
