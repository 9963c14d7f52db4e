// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "commands/commands.h"
#include "design/filter_design.h"
#include "design/kernel_file.h"
#include "design/parameter_hints.h"
#include "sound/raw_layout.h"
#include "sound/sound_file.h"
#include "stream/filter_stream.h"
#include "support/errors.h"
#include "support/interrupt.h"
#include "support/progress.h"
#include "support/quantity_text.h"
#include "support/usable_cpus.h"

namespace quenzel::cli {

namespace {

// One block is allocated once; this bounds it whatever the channel count.
constexpr int64_t LargestBlockSamples = int64_t{1} << 26;

// The words --dither takes and the numbers they stand for; RunFilter passes the chosen one to
// SoundWriter.
const std::map<std::string, int> DitherNames = {{"tpdf", 1}, {"none", 0}};

// How the kernel is applied: the direct form (exact, the default), by FFT
// (offline, long kernels), or FFT from the library's QUENZEL_AUTO_FFT_TAPS up.
enum FilterMethod { MethodDirect = 0, MethodFft = 1, MethodAuto = 2 };
// The words --method takes; SetUpFilter compares the result with the FilterMethod values, so a new
// method needs an entry here and a case there.
const std::map<std::string, int> MethodNames = {
    {"direct", MethodDirect}, {"fft", MethodFft}, {"auto", MethodAuto}};
// Below this many taps the file's reading and writing outweigh the
// convolution, and one thread on host-sized blocks is fastest.
constexpr int32_t ThreadedFromTaps = 128;

// Blocks when --block is not given: a host's 512 frames for the direct form
// on one thread; long enough to share among threads otherwise, and for the
// FFT method many transforms' worth per call.
constexpr int64_t ThreadedBlockFrames = int64_t{1} << 16;
// Also the upper limit that --block accepts, so the default for the FFT method is a value a user
// could have typed.
constexpr int64_t FftBlockFrames = int64_t{1} << 20;

// A device, FIFO or socket (symlinks followed): written, never replaced.
bool IsStream(const std::string& path) {
    // When stat fails, as for an OUT that does not exist yet, the answer is false and the path
    // counts as a file to create. A directory is false too; RunFilter refuses it with a message of
    // its own.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

namespace {

// CLI11 keeps references to the fields of c and fills them while parsing, so c must stay at its
// address until then. The same holds for the other functions here that add options.
void AddFiles(CLI::App& sub, FilterCommand& c) {
    sub.add_option("IN", c.inputs,
                   "Sound files to read (any format libsndfile reads; - for standard input); with "
                   "several, OUT is a directory")
        ->required()
        ->expected(1, -1);
    sub.add_option(
           "--raw", c.raw,
           "IN is headerless samples, as sox's -t raw: RATE,CHANNELS,FORMAT, for example "
           "48k,2,pcm16; FORMAT one of " +
               RawFormatNames() +
               ", little-endian, or big-endian with be after it (default: IN's header tells)")
        ->option_text("LAYOUT");
    // IN takes every word; the last is OUT (RunFilterFiles), which is here
    // for the help.
    sub.add_option("OUT", c.output,
                   "Sound file to write (- for standard output), or a directory to write each IN "
                   "into under its own name, as cp does; a regular file is replaced only when all "
                   "went well");
    sub.add_option("-j,--jobs", c.jobs,
                   "Files filtered at once, each on its share of the cores; 0: one per core "
                   "(default 1)")
        ->check(CLI::Range(int32_t{0}, int32_t{4096}))
        ->option_text("N");
}

void AddKernelOption(CLI::App& sub, FilterCommand& c) {
    // Kept so that ExcludedBy below can tie the filter options to it. AddFilterCommand calls
    // c.filter.AddTo first, so those options are registered by the time this runs.
    c.kernelOption =
        sub.add_option("--kernel", c.kernel,
                       "Filter with your own taps instead of a design: .npy (float32 or "
                       "float64), text (one per line, as design --save-taps writes), .csv, "
                       "or a mono sound file of the impulse response; OUT is aligned by "
                       "the centre tap, (N-1)/2 frames, unless --host-latency (default: none)")
            ->option_text("FILE")
            ->group("Your own taps");
    c.filter.ExcludedBy(c.kernelOption);
}

// transform rewrites the typed word before CLI11 converts it, so c.format and c.dither receive the
// value behind the name and not the name itself.
void AddOutputOptions(CLI::App& sub, FilterCommand& c) {
    const std::string output = "Output";
    sub.add_option("--format", c.format,
                   "Sample format: " + RequestedFormatList() +
                       " (default: IN's, or the nearest OUT's container holds)")
        ->transform(NamedValue(RequestedFormatNames(), "format"))
        ->option_text("FORMAT")
        ->group(output);
    sub.add_option("--container", c.container,
                   "Container, when OUT's extension does not tell it: wav, flac, ogg, opus, mp3, "
                   "aiff, ... (default: OUT's extension; IN's for -)")
        ->option_text("NAME")
        ->group(output);
    sub.add_option("--dither", c.dither,
                   "tpdf or none: TPDF dither (fixed seed) for integer output of 16 bits or less "
                   "(default tpdf)")
        ->transform(NamedValue(DitherNames, "dither"))
        ->option_text("KIND")
        ->group(output);
    sub.add_flag("--host-latency", c.hostLatency,
                 "Keep the kernel's delay of (taps-1)/2 frames, bit for bit what a host gets "
                 "(default: removed, OUT lines up with IN)")
        ->group(output);
    sub.add_flag("--in-place", c.inPlace,
                 "Allow OUT to be IN, which is then replaced (default off)")
        ->group(output);
    sub.add_flag("--force", c.force, "Replace a write-protected OUT (default off)")->group(output);
    sub.add_flag("--lenient", c.lenient,
                 "Filter what a truncated or damaged IN holds, with a warning (default: an error, "
                 "OUT left as it was)")
        ->group(output);
}

void AddSpeedOptions(CLI::App& sub, FilterCommand& c) {
    // The option is kept besides its value because count() tells a typed --block 512 from the
    // default. The range limits frames alone; RunFilter checks frames times channels once IN is
    // open and its channels are known.
    c.blockOption = sub.add_option("--block", c.blockFrames,
                                   "Frames per block handed to the filter (default 512 with "
                                   "--threads 1 --method direct, as a host; 65536 with threads; "
                                   "1048576 for fft)")
                        ->check(CLI::Range(int64_t{1}, int64_t{1} << 20))
                        ->option_text("FRAMES");
    const std::string speed = "Speed (offline)";
    // Kept for the same reason as blockOption: SetUpFilter uses threads below ThreadedFromTaps
    // taps when the option was typed.
    c.threadsOption = sub.add_option("--threads", c.threads,
                                     "Threads that share each block's outputs (or the FFT's "
                                     "transforms), bit for bit the result of one; 0: every core "
                                     "this process may use (default: those from " +
                                         std::to_string(ThreadedFromTaps) + " taps up, else 1)")
                          ->check(CLI::Range(int32_t{0}, int32_t{4096}))
                          ->option_text("N")
                          ->group(speed);
    sub.add_option("--method", c.method,
                   "direct: the exact direct form (default); fft: overlap-save FFT convolution, "
                   "fast for long kernels but not bit-exact; auto: fft from " +
                       std::to_string(QUENZEL_AUTO_FFT_TAPS) + " taps up")
        ->transform(NamedValue(MethodNames, "method"))
        ->option_text("METHOD")
        ->group(speed);
}

// The exit statuses are listed again in main.cpp's ProgramFooter, and the block and thread
// defaults are worded in AddSpeedOptions; a change of behaviour has to reach those texts as well.
const char* const FilterFooter =
    "Fs and Channels come from IN (or --raw); the filter options default to the host\n"
    "library's load-time set, or --kernel gives the taps. With several INs, OUT is a\n"
    "directory that each is written into under its own name; the exit status is the\n"
    "worst of the runs. OUT takes the container its extension names (or --container) and\n"
    "IN's sample format unless --format is given; a format the container cannot hold\n"
    "becomes the nearest one it can, with a note. Integer output is rounded and\n"
    "clipped explicitly; clipped samples are counted and reported.\n"
    "A device, FIFO or pipe named as OUT is written, never replaced; a symlink is\n"
    "followed; a hard-linked OUT is replaced under its name only. WAV, AU and raw\n"
    "stream through pipes both ways (Ogg out too); other containers go through a\n"
    "temporary file, with a note. A truncated or undecodable IN is an error unless\n"
    "--lenient.\n"
    "Exit status: 0 done, 1 cannot read IN (or it is damaged) or write OUT, 2\n"
    "parameters rejected by the library, 64 bad command line, 130 SIGINT, 143 SIGTERM.\n"
    "\n"
    "Examples:\n"
    "  quenzel filter in.wav out.flac --type highpass --fc1 80 --df 40\n"
    "  quenzel filter in.wav out.wav --window kaiser --df 20 --method fft\n"
    "  quenzel filter in.wav out.wav --type bandpass --fc1 300 --fc2 3.4k --atten 80 --df 100\n"
    "  sox in.flac -t wav - gain -3 | quenzel filter - - --container flac --fc1 8k > out.flac\n"
    "  quenzel design --fs 44.1k --fc1 5k --save-taps lp.txt && quenzel filter in.wav out.wav "
    "--kernel lp.txt\n"
    "  mkdir -p out && quenzel filter -j 2 in.wav in.flac out/";

// The filter a run streams through, and how.
struct FilterSetup {
    // Filled in with --kernel too, but PrintSummary describes the filter from it only when ownTaps
    // is empty.
    FilterParameters parameters{};
    // Left as constructed with --kernel, which is why PrintSummary tests ownTaps before it reads
    // the plan.
    DesignPlan plan;
    // Owns the direct-form filter, if one was made, and holds the kernel from which the tap count
    // and latency are taken, for both methods.
    FilterDesign design;
    std::string ownTaps;  // what --kernel gave, or empty for a design
    FilterHandle fft;     // set when the FFT method applies the design's taps
    // Borrowed from fft or design.filter, so it must not be freed. It stays valid when the struct
    // is moved, since moving a unique_ptr leaves the filter itself where it is.
    QuenzelFilter* filter = nullptr;
    int32_t threads = 1;
    // Must be at least 1 by the time the summary is printed, because PrintSummary divides by it.
    int64_t blockFrames = 0;
};

// The filter of the user's taps, and what the summary says of it.
FilterDesign KernelFilter(const std::string& path, const SF_INFO& info, std::string& description) {
    // The tap count is not checked here: the library judges it below, and its message becomes the
    // error.
    const KernelFile file = ReadKernelFile(path);
    // A kernel file that gives no rate skips the comparison. A different rate is a warning and not
    // an error, since the taps are applied without resampling.
    if (file.sampleRate && *file.sampleRate != info.samplerate)
        Warn("the impulse response '" + path + "' is at " + std::to_string(*file.sampleRate) +
             " Hz and IN at " + std::to_string(info.samplerate) +
             " Hz: its taps are used as they are");
    FilterDesign design;
    QuenzelStatus status = QUENZEL_OK;
    design.filter.reset(quenzel_filter_create_with_taps(
        file.taps.data(), static_cast<int32_t>(file.taps.size()), info.channels, &status));
    if (design.filter == nullptr)
        throw Rejected(quenzel_status_message(status),
                       "--kernel '" + path + "' has " + std::to_string(file.taps.size()) +
                           " taps for " + std::to_string(info.channels) + " channels");
    // taps() and latency() count from this vector, and SetUpFilter builds an FFT filter from it.
    // minimumPhase stays false, so the latency is the centre tap: 101 taps give (101 - 1) / 2 = 50
    // frames, and 100 taps give 49 by integer division.
    design.kernel = file.taps;
    description = "your own taps, from " + path;
    return design;
}

// The design for IN's rate and channels (or the user's taps), the method,
// threads and block.
FilterSetup SetUpFilter(const FilterCommand& c, const FilterParameters& defaults,
                        const SF_INFO& info) {
    FilterSetup s;
    // The options given on the command line are laid over the load-time defaults. The rate and
    // channels of IN are written afterwards, so that they replace whatever the set held before.
    s.parameters = c.filter.Apply(defaults);
    FilterParameters& p = s.parameters;
    p.Fs = static_cast<float>(info.samplerate);
    p.Channels = info.channels;
    if (!c.kernel.empty()) {
        s.design = KernelFilter(c.kernel, info, s.ownTaps);
    } else {
        // The words for where the rate and channel count come from, handed to the hints and
        // warnings below.
        const StreamOrigin origin{"IN's rate", "IN's channels"};
        s.plan = c.filter.Plan(p);
        s.design = DesignFor(s.plan);
        // This has to come before the method is chosen: a rejected design has no usable kernel,
        // and the choice below depends on its tap count.
        if (!s.design.accepted())
            throw Rejected(s.design.rejection,
                           RejectionHint(s.design.status, p, c.filter, origin, s.plan));
        for (const std::string& w : UselessFilterWarnings(p, c.filter, origin)) Warn(w);
        if (const auto shortfall = AttenuationShortfall(p, s.design, s.plan)) Warn(*shortfall);
    }

    // The auto method can be settled only now, when the kernel exists and its length is known. At
    // exactly QUENZEL_AUTO_FFT_TAPS taps it already picks the FFT.
    const bool fft = c.method == MethodFft ||
                     (c.method == MethodAuto && s.design.taps() >= QUENZEL_AUTO_FFT_TAPS);
    if (fft) {
        const char* message = nullptr;
        // A named object, so that it lives until the end of this block and covers the call that
        // builds the FFT filter; an unnamed temporary would be gone before that call.
        const ExitOnInterrupt planning;
        s.fft.reset(quenzel_filter_new_fft(s.design.kernel.data(), s.design.taps(), info.channels,
                                           &message));
        // The failure ends the run only when fft was asked for by name. With auto, s.fft stays
        // null and the code below carries on with the direct form.
        if (s.fft == nullptr && c.method == MethodFft)
            throw UsageError("--method fft: " +
                             OneLine(message != nullptr ? message : "no FFT filter"));
    }
    // An accepted design may hold a kernel without a filter; the direct form then gets one built
    // from that kernel. With --kernel the filter exists already, and with the FFT method none is
    // needed.
    if (s.fft == nullptr && s.design.filter == nullptr) {
        MakeFilter(s.design, info.channels);
        if (!s.design.accepted()) throw Rejected(s.design.rejection, "");
    }
    // The FFT filter is tested first because design.filter can be set as well: KernelFilter makes
    // one before the method is known.
    s.filter = s.fft != nullptr ? s.fft.get() : s.design.filter.get();
    const bool threadsGiven = c.threadsOption != nullptr && c.threadsOption->count() > 0;
    // Without --threads, a direct kernel of 127 taps runs on one thread and one of 128 taps may
    // share its blocks among several.
    const bool threaded = threadsGiven || s.fft != nullptr || s.design.taps() >= ThreadedFromTaps;
    // 0 is every core this process may use, as taskset and cpusets leave it.
    // Several files at once share them.
    const int32_t everyCore = std::max(1, UsableCpus() / std::max(1, c.jobs));
    quenzel_filter_set_threads(s.filter, !threaded ? 1 : c.threads == 0 ? everyCore : c.threads);
    // Read back from the filter, so that the block size below and the printed summary go by the
    // count in force and not by the one requested.
    s.threads = quenzel_filter_threads(s.filter);
    s.blockFrames = c.blockFrames;
    const bool blockGiven = c.blockOption != nullptr && c.blockOption->count() > 0;
    // A typed --block is left alone. Otherwise the default shrinks until frames times channels fit
    // LargestBlockSamples: the FFT's 1048576 frames hold up to 64 channels, while 128 channels get
    // 67108864 / 128 = 524288. One thread with the direct form keeps the value c.blockFrames came
    // with.
    if (!blockGiven && (s.fft != nullptr || s.threads > 1))
        s.blockFrames = std::min(s.fft != nullptr ? FftBlockFrames : ThreadedBlockFrames,
                                 std::max<int64_t>(1, LargestBlockSamples / info.channels));
    return s;
}

// Clipped integer samples, and float output above full scale.
void WarnAboutLevels(const SampleEncoder& encoder, int64_t samples, int format) {
    // A clipped sample implies that samples is not zero, so the division below is defined. For
    // example, 100 clipped out of 88200 print as 0.113%.
    if (encoder.clipped() > 0) {
        char share[32];
        std::snprintf(
            share, sizeof share, "%.3g%%",
            100.0 * static_cast<double>(encoder.clipped()) / static_cast<double>(samples));
        Warn(std::to_string(encoder.clipped()) + " of " + std::to_string(samples) + " samples (" +
             share + ") clipped to fit " + DescribeFormat(format));
    }
    // Full scale is 1.0, or 0 dBFS, so what gets here has a positive level: a peak of 2.0 gives 20
    // * log10(2) = 6.02 and prints as +6.0 dBFS.
    if (encoder.peak() > 1.0f) {
        char text[96];
        std::snprintf(text, sizeof text, "peak %+.1f dBFS, not clipped: float output",
                      20.0 * std::log10(static_cast<double>(encoder.peak())));
        Warn(text);
    }
}

// The caller picks the stream: when the sound itself goes to standard output, text written there
// would end up inside it.
void PrintSummary(std::FILE* to, const std::string& from, const std::string& out,
                  const SF_INFO& info, int64_t written, const FilterSetup& s, bool align,
                  int format, const SampleEncoder& encoder) {
    std::fprintf(to, "%s -> %s\n", from.c_str(), out.c_str());
    std::fprintf(to, "  audio:   %d Hz, %s, %s (%.2f s)\n", info.samplerate,
                 Counted(info.channels, "channel").c_str(), Counted(written, "frame").c_str(),
                 static_cast<double>(written) / info.samplerate);
    std::fprintf(to, "  filter:  %s\n",
                 s.ownTaps.empty() ? DescribeFilter(s.parameters).c_str() : s.ownTaps.c_str());
    // Own taps have no plan to describe, and a design by the host's rule gets no line of its own.
    if (s.ownTaps.empty() && !s.plan.hostRule)
        std::fprintf(to, "  design:  %s\n", s.plan.description.c_str());
    // Such a kernel reports a latency of 0, so the alignment wording of the other branch would not
    // fit it.
    if (s.design.minimumPhase)
        std::fprintf(to, "  kernel:  %s, minimum phase: nearly no delay, none removed\n",
                     Counted(s.design.taps(), "tap").c_str());
    else
        std::fprintf(
            to, "  kernel:  %s, latency %s, %s\n", Counted(s.design.taps(), "tap").c_str(),
            Counted(s.design.latency(), "frame").c_str(),
            align ? "removed: OUT lines up with IN" : "kept (--host-latency), as a host hears it");
    std::fprintf(to, "  method:  %s, %s\n",
                 s.fft != nullptr ? "fft (overlap-save, not bit-exact)" : "direct (exact)",
                 Counted(s.threads, "thread").c_str());
    // The block count is rounded up to include a last, partly filled block: 1000 frames in blocks
    // of 512 give (1000 + 511) / 512 = 2. With no frames it is 511 / 512 = 0.
    std::fprintf(to, "  output:  %s%s, %s of %s\n", DescribeFormat(format).c_str(),
                 encoder.dithered() ? ", TPDF dither" : "",
                 Counted((written + s.blockFrames - 1) / s.blockFrames, "block").c_str(),
                 Counted(s.blockFrames, "frame").c_str());
    if (SampleFormatOf(format).coding != SampleCoding::Float)
        std::fprintf(to, "  clipped: %" PRId64 " samples\n", encoder.clipped());
}

// One line for one of several files.
void PrintBrief(const std::string& from, const std::string& out, const SF_INFO& info,
                int64_t written, const FilterSetup& s, const SampleEncoder& encoder) {
    // The batch's progress bar may be standing on the current line; it is wiped first so that the
    // report does not run into it.
    Progress::ClearLine();
    // The whole line goes out in a single call, so that stdio's lock on the stream keeps it in one
    // piece when several threads print.
    std::fprintf(stdout, "%s -> %s: %s (%.2f s), %d Hz, %s, %s, %s, %" PRId64 " clipped\n",
                 from.c_str(), out.c_str(), Counted(written, "frame").c_str(),
                 static_cast<double>(written) / info.samplerate, info.samplerate,
                 Counted(info.channels, "channel").c_str(), Counted(s.design.taps(), "tap").c_str(),
                 s.fft != nullptr ? "fft" : "direct", encoder.clipped());
}

}  // namespace

// The filter options go in before AddKernelOption, which excludes them against --kernel. The
// returned pointer belongs to app, and main.cpp asks it later whether this subcommand was parsed.
CLI::App* AddFilterCommand(CLI::App& app, FilterCommand& c) {
    CLI::App* sub = app.add_subcommand(
        "filter", "Filter a sound file through the engine, block by block, as a host plays it");
    AddFiles(*sub, c);
    c.filter.AddTo(*sub);
    AddKernelOption(*sub, c);
    AddOutputOptions(*sub, c);
    AddSpeedOptions(*sub, c);
    sub->add_flag("-q,--quiet", c.quiet, "Print nothing but errors and warnings (default off)");
    sub->footer(FilterFooter);
    return sub;
}

// What is said about an IN that holds less than it promises: an error that
// leaves OUT alone, or with --lenient a warning.
void ReportDamage(const std::string& damage, const FilterCommand& c, bool outWritten) {
    // This is the one way to return: without --lenient the function throws, so callers need no
    // check of their own to stop the run.
    if (c.lenient) {
        Warn(damage + "; those were filtered");
        return;
    }
    const std::string out = c.output == "-" ? "standard output" : "'" + c.output + "'";
    throw FileError(damage +
                    (outWritten ? "; " + out + " got only what came before"
                                : "; " + out + " is left as it was") +
                    " (--lenient filters what there is)");
}

// What of IN's metadata does not reach OUT: what OUT's container cannot hold,
// and what libsndfile cannot carry at all.
void ReportMetadata(const std::vector<std::string>& dropped,
                    const std::vector<std::string>& uncarried, const SoundWriter& writer) {
    const auto join = [](const std::vector<std::string>& parts) {
        std::string text;
        // Joins as in prose: one part gives "a", two give "a and b", three give "a, b and c". The
        // test for the first part comes before the test for the last, so a single part gets no
        // "and".
        for (std::size_t i = 0; i < parts.size(); ++i)
            text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
        return text;
    };
    const std::string out = writer.file().name() == "standard output"
                                ? "standard output"
                                : "'" + writer.file().name() + "'";
    if (!dropped.empty())
        Note(out + " (" + DescribeFormat(writer.format()) +
             (writer.file().isStream() ? ", streamed" : "") + ") cannot hold IN's " +
             join(dropped) + ": dropped");
    for (const std::string& u : uncarried) Note("left out: IN's " + u);
}

int RunFilter(const FilterCommand& c, const FilterParameters& defaults) {
    // With --raw the layout is parsed up front and handed to the reader; without it the reader
    // gets nullopt and has to find the layout in IN.
    SoundReader reader(
        c.input, c.raw.empty() ? std::nullopt : std::optional<SF_INFO>(ParseRawLayout(c.raw)));
    const SF_INFO& info = reader.info();
    if (!reader.notice().empty() && !c.quiet) Note(reader.notice());
    // Checked before a writer exists, hence the false: the message can state that OUT is as it
    // was.
    if (const auto truncation = reader.Truncation(); truncation && !c.lenient)
        ReportDamage(*truncation, c, false);
    if (c.lenient)
        if (const auto unsized = reader.ReadUnsizedData()) Warn(*unsized);
    const bool outToStdout = c.output == "-";
    // "-" names a stream and not a path, so it is kept out of the comparison on both sides.
    if (!c.inPlace && c.input != "-" && !outToStdout && SameFile(c.input, c.output))
        throw FileError("OUT '" + c.output + "' is the input file; use --in-place to replace it");
    const bool blockGiven = c.blockOption != nullptr && c.blockOption->count() > 0;
    // A typed block that is too large is refused, whereas SetUpFilter shrinks its own default.
    // 1048576 frames of 64 channels are just within the limit, and 65 channels exceed it. The
    // option's range keeps the 64-bit product far from overflow.
    if (blockGiven && c.blockFrames * info.channels > LargestBlockSamples)
        throw UsageError("--block " + std::to_string(c.blockFrames) + " is too large for " +
                         std::to_string(info.channels) + " channels");
    // A failing stat lets the run go on, since OUT need not exist yet.
    if (struct stat st{}; !outToStdout && ::stat(c.output.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileError("cannot write '" + c.output + "': it is a directory");

    // Done before the SoundWriter is constructed, so that rejected parameters or an FFT failure
    // end the run with OUT untouched.
    const FilterSetup setup = SetUpFilter(c, defaults, info);
    const std::vector<int> channelMap = reader.ChannelMap();
    const OutputFormatChoice format =
        ChooseOutputFormat({info.format, !channelMap.empty(), info.channels, info.samplerate,
                            c.output, outToStdout || IsStream(c.output), c.container, c.format});
    // A lossy change of format is reported even with --quiet, as the other warnings are; a
    // harmless one is a note, which --quiet silences.
    if (!format.notice.empty() && format.lossy) Warn(format.notice);
    if (!format.notice.empty() && !format.lossy && !c.quiet) Note(format.notice);
    if (!format.warning.empty()) Warn(format.warning);
    // frames() is empty when the length is not known in advance, and an empty optional does not
    // equal 0, so such an input passes. Only one known to hold nothing is refused here.
    if (reader.frames() == int64_t{0} && !WritesEmptyFiles(format.format))
        throw FileError("IN has no frames, and libsndfile writes no " +
                        DescribeFormat(format.format) +
                        " file that can be read back without any; " +
                        (outToStdout ? std::string("nothing was written")
                                     : "'" + c.output + "' is left as it was") +
                        " (WAV, AIFF, CAF and Ogg Vorbis hold an empty sound)");

    SoundWriter writer(c.output, c.force, format.format, info.channels, info.samplerate, c.dither,
                       reader.frames());
    if (!writer.file().notice().empty()) Warn(writer.file().notice());
    if (!c.quiet)
        for (const std::string& n : writer.notices()) Note(n);
    const SoundMetadata metadata = reader.Metadata();
    // Tags, metadata and channel map are set before FilterStream writes the first samples, because
    // containers commonly keep them in a header ahead of the audio. What could not be stored comes
    // back and is gathered for ReportMetadata.
    std::vector<std::string> dropped = writer.SetTags(reader.Tags());
    for (std::string& d : writer.SetMetadata(metadata)) dropped.push_back(std::move(d));
    writer.SetChannelMap(channelMap);
    if (!c.quiet) ReportMetadata(dropped, metadata.uncarried, writer);

    // A batch has one bar for all its files.
    Progress progress(c.brief || c.quiet ? 0 : reader.frames().value_or(0),
                      int64_t{10} * info.samplerate);
    const bool align = !c.hostLatency;
    // FilterStream drives the run: it takes frames from the reader through the first callback,
    // hands filtered ones to the writer through the second and reports progress through the third.
    // The callbacks capture by reference, so reader, writer and progress must outlive this call.
    const int64_t written = FilterStream(
        setup.filter, [&](float* x, int64_t frames) { return reader.Read(x, frames); },
        [&](const float* y, int64_t frames) { writer.Write(y, frames); },
        {info.channels, setup.blockFrames, setup.design.latency(), align},
        [&](int64_t frames) { progress.Advance(frames); });
    progress.Finish();
    // Some damage shows only once IN has been read. The test has to stay ahead of Commit: when it
    // throws, an OUT that would be replaced keeps its old contents, while a stream has already
    // received the samples, as the last argument says.
    if (const auto damage = reader.Damage()) ReportDamage(*damage, c, !writer.file().replaces());
    // The notices up to here were printed when the writer was made. Remembering their number lets
    // the loop after Commit print just the ones added since, without repeats.
    const std::size_t notes = writer.notices().size();
    writer.Commit();
    if (!c.quiet)
        for (std::size_t i = notes; i < writer.notices().size(); ++i) Note(writer.notices()[i]);

    // The encoder counts single samples and written counts frames, hence the product: 1000 stereo
    // frames are 2000 samples.
    WarnAboutLevels(writer.encoder(), written * info.channels, writer.format());
    // With the sound on standard output, the summary goes to stderr.
    if (!c.quiet && c.brief)
        PrintBrief(reader.name(), c.output, info, written, setup, writer.encoder());
    else if (!c.quiet)
        PrintSummary(outToStdout ? stderr : stdout, reader.name(),
                     outToStdout ? "standard output" : c.output, info, written, setup, align,
                     writer.format(), writer.encoder());
    return ExitSuccess;
}

}  // namespace quenzel::cli
