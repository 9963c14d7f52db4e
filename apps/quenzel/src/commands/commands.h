// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The subcommands. Each Add* registers its options on `app` and returns the
// subcommand; Run* does the work and returns the exit code, or throws a
// Failure.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/filter_design.h"
#include "design/filter_options.h"
#include "design/response.h"
#include "design/svg_plot.h"
#include "sound/output_format.h"
#include "support/errors.h"
#include "support/messages.h"

namespace quenzel::cli {

// Every option of `quenzel filter`, registered in AddFilterCommand alone.
struct FilterCommand {
    std::vector<std::string> inputs;  // IN...
    std::string input;                // the one a run reads
    std::string output;
    int32_t jobs = 1;    // -j: files filtered at once
    bool brief = false;  // one line of summary per file, for several
    FilterOptions filter;
    std::string raw;     // --raw RATE,CHANNELS,FORMAT: headerless input
    std::string kernel;  // --kernel: the user's taps instead of a design
    CLI::Option* kernelOption = nullptr;
    int64_t blockFrames = 512;
    CLI::Option* blockOption = nullptr;  // whether --block was given
    int32_t threads = 0;                 // 0: every core
    CLI::Option* threadsOption = nullptr;
    int method = 0;  // FilterMethod
    std::optional<RequestedFormat> format;
    std::optional<std::string> container;
    bool dither = true;
    bool hostLatency = false;
    bool inPlace = false;
    bool force = false;
    bool lenient = false;  // keep what a damaged IN holds
    bool quiet = false;
};
CLI::App* AddFilterCommand(CLI::App& app, FilterCommand& command);
// Filters command.input into command.output.
int RunFilter(const FilterCommand& command, const FilterParameters& defaults);
// Every IN: one into OUT, or each into the directory OUT under its own name
// (files_command.cpp).
int RunFilterFiles(const FilterCommand& command, const FilterParameters& defaults);

struct DesignCommand {
    FilterOptions filter;
    float fs = 0.0f;
    int32_t channels = 0;
    std::string csv;
    std::string plot;
    std::string saveTaps;
    std::string kernel;  // --kernel: the user's taps instead of a design
    int points = 1000;
    bool linear = false;
    bool json = false;
    bool force = false;
    bool quiet = false;
    CLI::Option* fsOption = nullptr;
    CLI::Option* channelsOption = nullptr;
    CLI::Option* kernelOption = nullptr;
};
CLI::App* AddDesignCommand(CLI::App& app, DesignCommand& command);
int RunDesign(const DesignCommand& command, const FilterParameters& defaults);

struct DemoCommand {
    std::string directory = "demo";
    bool quiet = false;
};
CLI::App* AddDemoCommand(CLI::App& app, DemoCommand& command);
int RunDemo(const DemoCommand& command, const FilterParameters& defaults);

// The response as CSV: frequency, magnitude (linear and dB), phase.
std::string ResponseCsv(const std::vector<ResponsePoint>& points);
// Title and corner markers for the plot of `p`'s response.
PlotLayout PlotFor(const FilterParameters& p, const FilterDesign& design, FrequencyAxis axis);

}  // namespace quenzel::cli
