// quenzel: FIR filters of the Quenzel engine on sound files.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <exception>

#include "commands.h"
#include "errors.h"
#include "filter_design.h"
#include "interrupt.h"

namespace {

// Results on stdout are flushed first, so the error comes after them where both streams reach one
// terminal. A hint gets a second line of its own, and an empty one prints nothing.
void PrintFailure(const char* message, const std::string& hint) {
    std::fflush(stdout);
    std::fprintf(stderr, "quenzel: error: %s\n", message);
    if (!hint.empty()) std::fprintf(stderr, "quenzel: %s\n", hint.c_str());
}

}  // namespace

// Parsing and running sit in separate try blocks, so a command line that cannot be parsed exits
// with ExitUsage, and a failure during the work exits with the status that Failure carries.
int main(int argc, char** argv) {
    using namespace quenzel::cli;
    // The host library's load-time set: what a host hears before it sets one.
    const FilterParameters defaults = LoadTimeDefaults();

    CLI::App app("quenzel: FIR audio filters of the Quenzel engine, on sound files", "quenzel");
    app.set_version_flag("-V,--version", std::string("quenzel ") + quenzel_version());
    app.require_subcommand(1);
    FilterCommand filter;
    DesignCommand design;
    DemoCommand demo;
    CLI::App* filterApp = AddFilterCommand(app, filter);
    CLI::App* designApp = AddDesignCommand(app, design);
    CLI::App* demoApp = AddDemoCommand(app, demo);
    app.footer(
        "Run 'quenzel COMMAND --help' for a command's options.\n"
        "Exit status: 0 done, 1 file error, 2 parameters rejected by the library,\n"
        "64 bad command line, 130 interrupted (SIGINT), 143 terminated (SIGTERM).\n"
        "\n"
        "Examples:\n"
        "  quenzel filter in.wav out.wav --type lowpass --fc1 3k --df 500\n"
        "  quenzel design --type bandstop --fc1 50 --fc2 60 --df 20 --fs 48k\n"
        "  quenzel demo");

    if (argc < 2) {
        std::fputs(app.help().c_str(), stderr);
        return ExitUsage;
    }
    // The first word that is not an option names the subcommand.
    if (argv[1][0] != '-') {
        // Checked here, before CLI11 sees it, so that a mistyped word such as 'fliter' gets an
        // error that lists the known names. A new subcommand must be added to this list too, or it
        // is refused before parsing.
        const std::string word = argv[1];
        if (word != "filter" && word != "design" && word != "demo") {
            std::fprintf(stderr,
                         "quenzel: error: unknown subcommand '%s' (known: filter, design, demo; "
                         "see 'quenzel --help')\n",
                         argv[1]);
            return ExitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CLI11 derives its help and version requests from ParseError, so these handlers must stay
        // above the one for ParseError, or --help would be reported as an error.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // The subcommands met before the error name the help to read: a bad option after filter
        // points to 'quenzel filter --help'.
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
        PrintFailure(e.what(), e.hint());
        return e.code();
    } catch (const std::exception& e) {
        PrintFailure(e.what(), "");
        return ExitFileError;
    }
    return ExitUsage;
}
