// quenzel: FIR filters of the Quenzel engine on sound files.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "commands.h"
#include "errors.h"
#include "filter_design.h"
#include "stream.h"

int main(int argc, char** argv) {
    using namespace quenzel::cli;
    // The host library's load-time set: what a host hears before it sets one.
    const FilterParameters defaults = LoadTimeDefaults();

    CLI::App app("quenzel: FIR audio filters of the Quenzel engine, on sound files", "quenzel");
    app.set_version_flag("--version", std::string("quenzel ") + QUENZEL_VERSION_TEXT);
    app.require_subcommand(1);
    FilterCommand filter;
    DesignCommand design;
    DemoCommand demo;
    CLI::App* filterApp = AddFilterCommand(app, filter);
    CLI::App* designApp = AddDesignCommand(app, design);
    CLI::App* demoApp = AddDemoCommand(app, demo);

    if (argc < 2) {
        std::fputs(app.help().c_str(), stderr);
        return ExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string where = "quenzel";
        for (const CLI::App* sub : app.get_subcommands()) where += " " + sub->get_name();
        std::fprintf(stderr, "quenzel: error: %s (see '%s --help')\n", e.what(), where.c_str());
        return ExitUsage;
    }

    try {
        CatchInterrupts();
        if (filterApp->parsed()) return RunFilter(filter, defaults);
        if (designApp->parsed()) return RunDesign(design, defaults);
        if (demoApp->parsed()) return RunDemo(demo, defaults);
    } catch (const Failure& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "quenzel: error: %s\n", e.what());
        return e.code();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "quenzel: error: %s\n", e.what());
        return ExitFileError;
    }
    return ExitUsage;
}
