// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel: FIR filters of the Quenzel engine on sound files.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "commands/commands.h"
#include "design/filter_design.h"
#include "support/errors.h"
#include "support/interrupt.h"

namespace {

// Standard output is flushed first, so that on a shared terminal the text printed so far appears
// ahead of the error.
void PrintFailure(const char* message, const std::string& hint) {
    std::fflush(stdout);
    std::fprintf(stderr, "quenzel: error: %s\n", message);
    if (!hint.empty()) std::fprintf(stderr, "quenzel: %s\n", hint.c_str());
}

const char* const ProgramFooter =
    "Run 'quenzel COMMAND --help' for a command's options.\n"
    "Exit status: 0 done, 1 file error, 2 parameters rejected by the library,\n"
    "64 bad command line, 130 interrupted (SIGINT), 143 terminated (SIGTERM).\n"
    "\n"
    "Examples:\n"
    "  quenzel filter in.wav out.wav --type lowpass --fc1 3k --df 500\n"
    "  quenzel design --type bandstop --fc1 50 --fc2 60 --df 20 --fs 48k\n"
    "  quenzel demo";

// Every subcommand, its options and what runs it.
struct Commands {
    // CLI11 writes parsed values straight into these three, so the struct has to stay in place
    // from the Add calls in main until the command has run.
    quenzel::cli::FilterCommand filter;
    quenzel::cli::DesignCommand design;
    quenzel::cli::DemoCommand demo;
    // These point to subcommands owned by the CLI::App in main and are not to be deleted here.
    CLI::App* filterApp = nullptr;
    CLI::App* designApp = nullptr;
    CLI::App* demoApp = nullptr;
};

// An unknown first word gets the list of subcommands, not CLI11's guess.
bool KnownSubcommand(const char* word) {
    // Words such as --help or -V are options and are left to CLI11.
    if (word[0] == '-') return true;
    // A new subcommand has to be added here and in the message below, besides RunCommand;
    // otherwise it is turned away before parsing starts.
    for (const char* known : {"filter", "design", "demo"})
        if (std::strcmp(word, known) == 0) return true;
    std::fprintf(stderr,
                 "quenzel: error: unknown subcommand '%s' (known: filter, design, demo; see "
                 "'quenzel --help')\n",
                 word);
    return false;
}

// The exit code when parsing ends the run (help, version, a bad line).
std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    using quenzel::cli::ExitUsage;
    // CLI11 reports help and version requests as exceptions derived from ParseError, so they must
    // be caught ahead of it; otherwise asking for help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Adds the subcommand reached so far, so that a bad option of filter points to 'quenzel
        // filter --help' and not to the general help.
        std::string where = "quenzel";
        for (const CLI::App* sub : app.get_subcommands()) where += " " + sub->get_name();
        std::fprintf(stderr, "quenzel: error: %s (see '%s --help')\n", e.what(), where.c_str());
        return ExitUsage;
    }
    return std::nullopt;
}

// A report or JSON printed to a full disk or a closed pipe is a failure.
void CheckStandardOutput() {
    // An earlier write may have failed and left the stream's error flag set while this flush
    // succeeds. errno then stays 0 and EIO stands in, so that the message does not quote a stale
    // error.
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
    const int error = errno != 0 ? errno : EIO;
    throw quenzel::cli::FileError(std::string("cannot write 'standard output': ") +
                                  std::strerror(error));
}

// main requires one subcommand, so after a successful parse one of these tests holds; the last
// return is a fallback.
int RunCommand(const Commands& c, const FilterParameters& defaults) {
    using namespace quenzel::cli;
    if (c.filterApp->parsed()) return RunFilterFiles(c.filter, defaults);
    if (c.designApp->parsed()) return RunDesign(c.design, defaults);
    if (c.demoApp->parsed()) return RunDemo(c.demo, defaults);
    return ExitUsage;
}

int Run(const Commands& c, const FilterParameters& defaults) {
    using namespace quenzel::cli;
    try {
        CatchInterrupts();
        const int code = RunCommand(c, defaults);
        // Inside the try block, so that output lost in the final flush turns a successful command
        // into a failure with its own exit code.
        CheckStandardOutput();
        return code;
    } catch (const Failure& e) {
        PrintFailure(e.what(), e.hint());
        return e.code();
    } catch (const std::exception& e) {
        PrintFailure(e.what(), "");
        return ExitFileError;
    }
}

}  // namespace

// The order matters: options are registered before parsing, the first word is checked before CLI11
// sees it, and the command runs only when Parse returns no exit code.
int main(int argc, char** argv) {
    using namespace quenzel::cli;
    // The host library's load-time set: what a host hears before it sets one.
    const FilterParameters defaults = LoadTimeDefaults();

    CLI::App app("quenzel: FIR audio filters of the Quenzel engine, on sound files", "quenzel");
    app.set_version_flag("-V,--version", std::string("quenzel ") + quenzel_version());
    app.require_subcommand(1);
    Commands commands;
    commands.filterApp = AddFilterCommand(app, commands.filter);
    commands.designApp = AddDesignCommand(app, commands.design);
    commands.demoApp = AddDemoCommand(app, commands.demo);
    app.footer(ProgramFooter);

    // Without arguments the help goes to stderr with the usage status, unlike --help, which counts
    // as a success.
    if (argc < 2) {
        std::fputs(app.help().c_str(), stderr);
        return ExitUsage;
    }
    if (!KnownSubcommand(argv[1])) return ExitUsage;
    if (const auto code = Parse(app, argc, argv)) return *code;
    return Run(commands, defaults);
}
