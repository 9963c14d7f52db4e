/*
 * Runs the filter subcommand: reads a sound file, passes it through the engine in blocks and
 * writes the result. AddFilterCommand binds the command line to a FilterCommand, which must
 * outlive parsing, and RunFilter later acts on it. RunFilter opens the input first because its
 * rate and channel count complete the parameter set. The filter is designed next, so a rejected
 * set stops the run before a writer exists. FilterStream then moves the audio from reader to
 * writer, and the commit comes last.
 */
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "commands.h"
#include "errors.h"
#include "filter_design.h"
#include "progress.h"
#include "sound_file.h"
#include "stream.h"

namespace quenzel::cli {

namespace {

// One block is allocated once; this bounds it whatever the channel count.
constexpr int64_t LargestBlockSamples = int64_t{1} << 26;

// NamedValue keeps a reference to this map, so the map must outlive parsing. It also lowercases
// the typed name before the lookup, so a key with a capital letter would never match.
const std::map<std::string, RequestedFormat> FormatNames = {{"float", RequestedFormat::Float},
                                                            {"pcm16", RequestedFormat::Pcm16},
                                                            {"pcm24", RequestedFormat::Pcm24}};

}  // namespace

// Joins a multi-line message into one line of error text. A run of newlines becomes a single space
// and leading newlines vanish: a, two newlines, b gives "a b".
std::string OneLine(const std::string& message) {
    std::string line;
    for (const char c : message) {
        if (c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

CLI::App* AddFilterCommand(CLI::App& app, FilterCommand& c) {
    CLI::App* sub = app.add_subcommand(
        "filter", "Filter a sound file through the engine, block by block, as a host plays it");
    sub->add_option("IN", c.input, "Sound file to read (any format libsndfile reads)")->required();
    sub->add_option("OUT", c.output, "Sound file to write; replaced only when all went well")
        ->required();
    c.filter.AddTo(*sub);
    // The lower bound of 1 lets the stream loops advance; the upper bound of 1048576 keeps
    // blockFrames times channels far inside int64_t in RunFilter.
    sub->add_option("--block", c.blockFrames,
                    "Frames per block handed to the filter (default 512)")
        ->check(CLI::Range(int64_t{1}, int64_t{1} << 20))
        ->option_text("FRAMES");
    sub->add_option("--format", c.format,
                    "Output sample format: float, pcm16, pcm24 (default: the input's)")
        ->transform(NamedValue(FormatNames, "format"))
        ->option_text("FORMAT");
    sub->add_flag("--align", c.align,
                  "Compensate the kernel's delay: output lines up with the input, same length");
    sub->add_flag("--in-place", c.inPlace, "Allow OUT to be IN (IN is then replaced)");
    sub->add_flag("-q,--quiet", c.quiet, "Print nothing but errors and warnings");
    sub->footer(
        "Fs and Channels come from IN; the filter options default to the library's load-time set.\n"
        "OUT takes IN's container unless its extension names another (out.flac), and IN's\n"
        "sample format unless --format is given. Integer output is rounded and clipped\n"
        "explicitly; clipped samples are counted and reported.\n"
        "Exit status: 0 done, 1 cannot read IN or write OUT, 2 parameters rejected by the\n"
        "library, 64 bad command line.");
    return sub;
}

int RunFilter(const FilterCommand& c, const FilterParameters& defaults) {
    SoundReader reader(c.input);
    const SF_INFO& info = reader.info();
    // Tested before the writer is built, so a refused run never gets as far as OUT.
    if (!c.inPlace && SameFile(c.input, c.output))
        throw FileError("OUT '" + c.output + "' is the input file; use --in-place to replace it");
    // With the largest block, 2^20 frames, 64 channels just fit the 2^26 samples allowed and 65
    // are refused.
    if (c.blockFrames * info.channels > LargestBlockSamples)
        throw UsageError("--block " + std::to_string(c.blockFrames) + " is too large for " +
                         std::to_string(info.channels) + " channels");

    FilterParameters p = c.filter.Apply(defaults);
    // The input file decides these two fields, so whatever the defaults held for them is
    // overwritten before the design is made.
    p.Fs = static_cast<float>(info.samplerate);
    p.Channels = info.channels;
    const FilterDesign design = DesignFilter(p);
    if (!design.accepted())
        throw Failure(ExitRejected,
                      "the library rejected the parameters: " + OneLine(design.rejection));

    const int format = OutputFormat(info.format, c.output, c.format, info.channels);
    SoundWriter writer(c.output, format, info.channels, info.samplerate);
    writer.SetTags(reader.Tags());

    Progress progress(info.frames, int64_t{10} * info.samplerate);
    const int64_t written =
        FilterStream(design.filter.get(), [&](float* x, int64_t frames) { return reader.Read(x, frames); },
                     [&](const float* y, int64_t frames) { writer.Write(y, frames); },
                     {info.channels, c.blockFrames, design.latency(), c.align},
                     [&](int64_t frames) { progress.Advance(frames); });
    // Reached only when the stream ended without an exception. An interrupt thrown in FilterStream
    // skips it, and the promise in OUT's help text rests on that.
    writer.Commit();

    // Clipping is counted in samples and written in frames, hence the factor. The percentage is
    // computed only when something clipped.
    const int64_t samples = written * info.channels;
    if (writer.clipped() > 0)
        std::fprintf(stderr,
                     "quenzel: warning: %" PRId64 " of %" PRId64
                     " samples (%.3g%%) clipped to fit %s\n",
                     writer.clipped(), samples,
                     100.0 * static_cast<double>(writer.clipped()) / static_cast<double>(samples),
                     DescribeFormat(format).c_str());
    if (!c.quiet) {
        std::printf("%s -> %s\n", c.input.c_str(), c.output.c_str());
        std::printf("  audio:   %d Hz, %d channel%s, %" PRId64 " frames (%.2f s)\n",
                    info.samplerate, info.channels, info.channels == 1 ? "" : "s", written,
                    static_cast<double>(written) / info.samplerate);
        std::printf("  filter:  %s\n", DescribeFilter(p).c_str());
        std::printf("  kernel:  %d taps, latency %d frames, %s\n", design.taps(), design.latency(),
                    c.align ? "compensated (--align)" : "kept, as a host hears it");
        // The block count rounds up: 1000 frames in blocks of 512 give (1000 + 511) / 512 = 2. The
        // silent blocks that --align adds are not counted.
        std::printf("  output:  %s, %" PRId64 " block%s of %" PRId64 " frames\n",
                    DescribeFormat(format).c_str(),
                    (info.frames + c.blockFrames - 1) / c.blockFrames,
                    info.frames > c.blockFrames ? "s" : "", c.blockFrames);
        if (SampleFormatOf(format).coding != SampleCoding::Float)
            std::printf("  clipped: %" PRId64 " samples\n", writer.clipped());
    }
    return ExitSuccess;
}

}  // namespace quenzel::cli
