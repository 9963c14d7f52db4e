// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// `quenzel filter IN... OUT`: one file into OUT, or several into the
// directory OUT under their own names, as cp does, -j at a time. One file's
// failure harms no other; the exit status is the worst of the runs.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "support/errors.h"
#include "support/interrupt.h"
#include "support/messages.h"
#include "support/progress.h"
#include "support/usable_cpus.h"

namespace quenzel::cli {

namespace {

// Works out where each input is to be written, then passes the pairs to RunFilter, on the calling
// thread and up to jobs - 1 others. Naming problems are thrown before the first thread starts. The
// workers share two atomics, one handing out the next input and one keeping the worst exit code. A
// single input bypasses the workers, and its exceptions reach the caller.
bool IsDirectory(const std::string& path) {
    // The call follows symbolic links, so a link to a directory counts as one.
    struct stat st {};
    return path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// DIR/NAME for IN, as cp names it.
std::string Into(const std::string& directory, const std::string& input) {
    if (input == "-")
        throw UsageError("standard input has no name to write under in '" + directory +
                         "'; name OUT as a file");
    // For a/b.wav this is b.wav; a path with a trailing slash has no file name and is refused
    // below.
    const std::filesystem::path name = std::filesystem::path(input).filename();
    if (name.empty())
        throw UsageError("'" + input + "' names no file to write into '" + directory + "'");
    return (std::filesystem::path(directory) / name).string();
}

// The worse of two exit codes: an interruption, then a bad command line,
// a rejected set, a file error, success.
int Worse(int a, int b) {
    // Relies on the exit codes growing with severity, as in 1 for a file error, 2 for a rejected
    // set and 64 for a bad command line.
    return std::max(a, b);
}

}  // namespace

int RunFilterFiles(const FilterCommand& given, const FilterParameters& defaults) {
    FilterCommand command = given;
    if (command.output.empty()) {
        if (command.inputs.size() < 2)
            throw UsageError("OUT is required (see 'quenzel filter --help')");
        // Without an explicit output the last name is OUT, so a, b, out means inputs a and b.
        command.output = command.inputs.back();
        command.inputs.pop_back();
    }
    const bool intoDirectory = IsDirectory(command.output);
    if (command.inputs.size() == 1) {
        FilterCommand one = command;
        one.input = command.inputs.front();
        if (intoDirectory) one.output = Into(command.output, one.input);
        return RunFilter(one, defaults);
    }
    if (!intoDirectory)
        throw UsageError("with " + std::to_string(command.inputs.size()) + " inputs, OUT '" +
                         command.output + "' must be an existing directory, as for cp");
    std::vector<std::string> outputs;
    std::set<std::string> names;
    for (const std::string& in : command.inputs) {
        outputs.push_back(Into(command.output, in));
        // Inputs x/s.wav and y/s.wav would collide in one directory, and this stops the run before
        // either is filtered.
        if (!names.insert(outputs.back()).second)
            throw UsageError("two inputs would both be written to '" + outputs.back() + "'");
    }

    // Zero asks for the usable CPUs. The cap avoids idle threads: 16 jobs for 3 files become 3.
    const int32_t jobs = std::min<int32_t>(command.jobs == 0 ? UsableCpus() : command.jobs,
                                           static_cast<int32_t>(command.inputs.size()));
    std::atomic<std::size_t> next{0};
    std::atomic<int> worst{ExitSuccess};
    Progress progress(command.quiet ? 0 : static_cast<int64_t>(command.inputs.size()), 1);
    const auto work = [&] {
        for (std::size_t i = next++; i < command.inputs.size(); i = next++) {
            FilterCommand one = command;
            one.input = command.inputs[i];
            one.output = outputs[i];
            one.jobs = jobs;
            one.brief = true;
            const MessageSubject subject(one.input);
            int code = ExitSuccess;
            // After an interruption the remaining inputs are not started, but each is still
            // reported and counted.
            if (interruptSignal != 0) {
                code = Interrupted().code();
            } else {
                // An exception that leaves a thread's function ends the whole process, so failures
                // become exit codes here.
                try {
                    code = RunFilter(one, defaults);
                } catch (const Failure& e) {
                    PrintError(e.what(), e.hint());
                    code = e.code();
                } catch (const std::exception& e) {
                    PrintError(e.what(), "");
                    code = ExitFileError;
                }
            }
            if (code != ExitSuccess && !command.quiet) {
                Progress::ClearLine();
                std::fprintf(stdout, "%s -> %s: not written (exit %d)\n", one.input.c_str(),
                             one.output.c_str(), code);
            }
            progress.Advance(1);
            // A failed exchange reloads seen, and Worse is applied again. If another worker stores
            // 2 while this one holds 1, the 2 survives.
            for (int seen = worst.load(); !worst.compare_exchange_weak(seen, Worse(seen, code));) {
            }
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread does a share itself.
    for (int32_t j = 1; j < jobs; ++j) workers.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so they must end before it returns.
    for (std::thread& t : workers) t.join();
    progress.Finish();
    return worst.load();
}

}  // namespace quenzel::cli
