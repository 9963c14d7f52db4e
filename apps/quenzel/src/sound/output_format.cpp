// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/output_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <vector>

#include "support/errors.h"
#include "support/file_names.h"

namespace quenzel::cli {

namespace {

// Settles the libsndfile format code that output is written in, along with the notices and
// warnings that go with it. ChooseOutputFormat drives the work: ContainerFor picks a container,
// ContainerWarning compares it with the output's extension, and ChooseSubtype walks a list of
// sample formats until libsndfile accepts one. Nothing is opened or written here; libsndfile is
// only asked what it would take. The container and name tables are built on first use and not
// changed afterwards, and the --format names, their order in the help and their subtypes come from
// the one Requested array.
struct Container {
    int major;
    int codec;  // the subtype a lossy container is always written in; 0 otherwise
};

// The lambda takes unsigned char because tolower is undefined for negative values, which a plain
// char above 127 could become.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "wav" for "OUT.WAV": the extension without its dot.
std::string Extension(const std::string& path) {
    const std::string extension = LowerExtension(path);
    // The empty case is split off because substr(1) on an empty string throws.
    return extension.empty() ? extension : extension.substr(1);
}

// The check depends on channel count and rate as well as on the format, so a container can pass
// with one channel and fail with many. No file is touched, which lets callers probe candidate
// after candidate.
bool CanWrite(int format, int channels, int rate) {
    SF_INFO probe{};
    probe.channels = channels;
    probe.samplerate = rate;
    probe.format = format;
    return sf_format_check(&probe) != 0;
}

// Our names first, then every other extension libsndfile lists for a major
// format (the first one listed wins).
const std::map<std::string, Container>& Containers() {
    // A function-local static: the probing below runs once, on the first call, and later calls get
    // the same map.
    static const std::map<std::string, Container> table = [] {
        std::map<std::string, Container> t = {
            {"wav", {SF_FORMAT_WAV, 0}},
            {"wave", {SF_FORMAT_WAV, 0}},
            {"aif", {SF_FORMAT_AIFF, 0}},
            {"aiff", {SF_FORMAT_AIFF, 0}},
            {"aifc", {SF_FORMAT_AIFF, 0}},
            {"au", {SF_FORMAT_AU, 0}},
            {"snd", {SF_FORMAT_AU, 0}},
            {"caf", {SF_FORMAT_CAF, 0}},
            {"flac", {SF_FORMAT_FLAC, 0}},
            {"w64", {SF_FORMAT_W64, 0}},
            {"rf64", {SF_FORMAT_RF64, 0}},
            {"ogg", {SF_FORMAT_OGG, SF_FORMAT_VORBIS}},
            {"oga", {SF_FORMAT_OGG, SF_FORMAT_VORBIS}},
            {"opus", {SF_FORMAT_OGG, SF_FORMAT_OPUS}},
            {"mp3", {SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III}},
        };
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO info{};
            // The command reads an index from info.format and overwrites the field with the format
            // code found there.
            info.format = i;
            sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
            // MPEG is left to the mp3 row above, since this loop adds entries with codec 0 and
            // that row needs its layer.
            if (info.extension == nullptr || info.format == SF_FORMAT_MPEG) continue;
            // emplace leaves a key that is already there alone; assigning with [] would let
            // libsndfile's list override the rows above.
            t.emplace(info.extension, Container{info.format, 0});
        }
        // Only what this libsndfile can really write.
        for (auto it = t.begin(); it != t.end();) {
            // One channel at 48000 Hz is only a rough test: a container stays if it takes its
            // codec (or 16-bit PCM), float or signed 8-bit. ChooseSubtype probes again with the
            // real channel count and rate.
            const int subtype = it->second.codec != 0 ? it->second.codec : SF_FORMAT_PCM_16;
            const bool writable = CanWrite(it->second.major | subtype, 1, 48000) ||
                                  CanWrite(it->second.major | SF_FORMAT_FLOAT, 1, 48000) ||
                                  CanWrite(it->second.major | SF_FORMAT_PCM_S8, 1, 48000);
            // erase returns the iterator after the removed entry, so the loop header must not
            // advance it as well.
            it = writable ? std::next(it) : t.erase(it);
        }
        return t;
    }();
    return table;
}

// Looks up the name of a major format or of a subtype, one at a time, which is why callers mask a
// full format code first. A code libsndfile doesn't know is shown in hex, so 16 would read "format
// 0x10".
std::string FormatInfoName(int format) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "format 0x%x", static_cast<unsigned>(format));
        return hex;
    }
    return info.name;
}

// Ties a --format name to its enum value and to the libsndfile subtype it asks for.
struct RequestedRow {
    const char* name;
    RequestedFormat format;
    int subtype;
};

// Each RequestedFormat value needs a row here. One without a row would have no name to be asked
// for by, and SubtypeOf would turn it into 16-bit PCM.
constexpr RequestedRow Requested[] = {
    {"pcm8", RequestedFormat::Pcm8, SF_FORMAT_PCM_S8},
    {"pcm16", RequestedFormat::Pcm16, SF_FORMAT_PCM_16},
    {"pcm24", RequestedFormat::Pcm24, SF_FORMAT_PCM_24},
    {"pcm32", RequestedFormat::Pcm32, SF_FORMAT_PCM_32},
    {"float", RequestedFormat::Float, SF_FORMAT_FLOAT},
    {"double", RequestedFormat::Double, SF_FORMAT_DOUBLE},
};

int SubtypeOf(RequestedFormat f) {
    for (const RequestedRow& row : Requested)
        if (row.format == f) return row.subtype;
    return SF_FORMAT_PCM_16;
}

// Tells the sample formats that may be carried over to a different container from those that are
// replaced by float, such as a compressed subtype of the input.
bool IsLinear(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE: return true;
    default: return false;
    }
}

// The subtypes to try for `wanted`, nearest first: as much precision as
// asked for or more, then less.
std::vector<int> Nearest(int wanted) {
    switch (wanted) {
    case SF_FORMAT_PCM_S8:
        // The two 8-bit forms differ in sign convention, not in precision, so each is the other's
        // first substitute.
        return {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24};
    case SF_FORMAT_PCM_U8:
        return {SF_FORMAT_PCM_U8, SF_FORMAT_PCM_S8, SF_FORMAT_PCM_16, SF_FORMAT_PCM_24};
    case SF_FORMAT_PCM_16:
        return {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT};
    case SF_FORMAT_PCM_24:
        return {SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_PCM_16};
    case SF_FORMAT_PCM_32:
        return {SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16};
    case SF_FORMAT_FLOAT:
        return {SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32,
                SF_FORMAT_PCM_16};
    case SF_FORMAT_DOUBLE:
        return {SF_FORMAT_DOUBLE, SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32,
                SF_FORMAT_PCM_16};
    // Reached for subtypes outside the cases above, such as a lossy container's codec, which is
    // then tried first.
    default: return {wanted, SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16};
    }
}

// Bits of each sample a subtype keeps (float: its 24-bit significand and
// its range).
int Precision(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    // 25 ranks float between 24-bit and 32-bit PCM: going from PCM_24 to float is not counted as
    // lossy, going from PCM_32 to float is (25 < 32).
    case SF_FORMAT_FLOAT: return 25;
    case SF_FORMAT_PCM_32: return 32;
    case SF_FORMAT_DOUBLE: return 53;
    // With 0, falling back from PCM to a codec counts as lossy, while falling back from a codec to
    // anything else does not.
    default: return 0;
    }
}

// WAV and WAVEX count as one container, so a WAVEX input written to a .wav name keeps its subtype
// and byte order.
bool SameFamily(int a, int b) {
    const auto wav = [](int m) { return m == SF_FORMAT_WAV || m == SF_FORMAT_WAVEX; };
    return a == b || (wav(a) && wav(b));
}

}  // namespace

// The map is sorted by name; RequestedFormatList walks the array instead and so keeps the table's
// order.
const std::map<std::string, RequestedFormat>& RequestedFormatNames() {
    static const std::map<std::string, RequestedFormat> names = [] {
        std::map<std::string, RequestedFormat> m;
        for (const RequestedRow& row : Requested) m.emplace(row.name, row.format);
        return m;
    }();
    return names;
}

std::string RequestedFormatList() {
    std::string list;
    for (const RequestedRow& row : Requested)
        list += (list.empty() ? "" : ", ") + std::string(row.name);
    return list;
}

// Lists the names in alphabetical order, as the map holds them, and only those that survived the
// probing in Containers().
std::string WritableContainers() {
    std::string list;
    for (const auto& [name, container] : Containers()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

namespace {

// "'OUT.wav'" or "standard output", as messages name the output.
std::string OutputName(const OutputRequest& r) {
    return r.outputPath == "-" ? "standard output" : "'" + r.outputPath + "'";
}

// The container: --container, else OUT's extension, else IN's.
Container ContainerFor(const OutputRequest& r) {
    const std::string what = OutputName(r);
    if (r.container) {
        // The option is matched without regard to case but without stripping a dot: "WAV" is
        // found, ".wav" is not.
        const auto it = Containers().find(Lower(*r.container));
        if (it == Containers().end())
            throw UsageError("--container: unknown container '" + *r.container +
                             "' (known: " + WritableContainers() + ")");
        return it->second;
    }
    // A stream whose name has an extension, such as a FIFO called out.flac, goes on to the lookup
    // below. Codec 0 makes ChooseOutputFormat treat the result as the input's own container, so
    // even a compressed subtype is kept. This major is not looked up in Containers(); one that
    // can't be written fails later, in ChooseSubtype.
    if (r.outputPath == "-" || (r.outputIsStream && Extension(r.outputPath).empty()))
        return Container{r.inputFormat & SF_FORMAT_TYPEMASK, 0};
    const std::string extension = Extension(r.outputPath);
    if (extension.empty())
        throw FileError("cannot write " + what +
                        ": it has no extension to tell the format; add one or give "
                        "--container (one of: " +
                        WritableContainers() + ")");
    const auto it = Containers().find(extension);
    if (it == Containers().end())
        throw FileError("cannot write " + what +
                        ": libsndfile writes no format with the "
                        "extension '." +
                        extension + "'; it writes: " + WritableContainers());
    return it->second;
}

// --container at odds with OUT's extension, or empty.
std::string ContainerWarning(const OutputRequest& r, const Container& container) {
    if (!r.container || r.outputPath == "-") return {};
    // An extension that names no known container gives no warning. The codec is compared too: with
    // --container opus, OUT.ogg is warned about although both are Ogg, while wav and wave agree.
    const auto named = Containers().find(Extension(r.outputPath));
    if (named == Containers().end() || (SameFamily(named->second.major, container.major) &&
                                        named->second.codec == container.codec))
        return {};
    return OutputName(r) + " is named ." + Extension(r.outputPath) + ", but --container " +
           Lower(*r.container) + " writes " + FormatInfoName(container.major) + " into it";
}

// The nearest subtype to `wanted` that `major` holds at this rate and
// channel count, in IN's byte order where it can be; the notice if it is
// not the one asked for. choice.format stays 0 when none fits.
void ChooseSubtype(const OutputRequest& r, const Container& container, int major, int endian,
                   int wanted, OutputFormatChoice& choice) {
    std::vector<int> candidates = Nearest(wanted);
    // The container's own codec is the last resort. With --format pcm16 and a container that holds
    // only Vorbis, the PCM and float candidates fail, Vorbis is taken, and its precision of 0
    // against 16 marks the choice as lossy.
    if (container.codec != 0) candidates.push_back(container.codec);
    for (const int subtype : candidates) {
        // Both byte orders are tried for a subtype before the next one, so losing the input's byte
        // order is preferred to changing the sample format.
        const bool fits = CanWrite(major | subtype | endian, r.channels, r.sampleRate) ||
                          (endian != 0 && CanWrite(major | subtype, r.channels, r.sampleRate));
        if (!fits) continue;
        // Asks again because either form may have passed above; the byte order is added only if
        // libsndfile accepts it.
        choice.format = major | subtype |
                        (CanWrite(major | subtype | endian, r.channels, r.sampleRate) ? endian : 0);
        // A swap between signed and unsigned 8-bit loses nothing and is made without a notice.
        const bool eightBitSign = (wanted == SF_FORMAT_PCM_S8 && subtype == SF_FORMAT_PCM_U8) ||
                                  (wanted == SF_FORMAT_PCM_U8 && subtype == SF_FORMAT_PCM_S8);
        if (subtype != wanted && !eightBitSign) {
            // If a container takes PCM_24 but neither PCM_32 nor float, a request for pcm32 ends
            // at 24 < 32, lossy. A request for pcm16 that ends at PCM_24 gets a notice but is not
            // lossy.
            choice.lossy = Precision(subtype) < Precision(wanted);
            choice.notice = FormatInfoName(major) + " cannot hold " + FormatInfoName(wanted) +
                            " samples: writing " + FormatInfoName(subtype) +
                            (choice.lossy ? ", which keeps less of each sample" : "");
        }
        return;
    }
}

}  // namespace

OutputFormatChoice ChooseOutputFormat(const OutputRequest& r) {
    const std::string what = OutputName(r);
    const int inputMajor = r.inputFormat & SF_FORMAT_TYPEMASK;
    const int inputSubtype = r.inputFormat & SF_FORMAT_SUBMASK;

    OutputFormatChoice choice;
    const Container container = ContainerFor(r);
    choice.warning = ContainerWarning(r, container);
    // Codec 0 is required, so Ogg input written to OUT.ogg does not count as the same container:
    // the table's codec then decides, not the input's subtype.
    const bool sameContainer = SameFamily(container.major, inputMajor) && container.codec == 0;
    int major = container.major;
    // WAVE_FORMAT_EXTENSIBLE carries the channel mask: kept when IN had one.
    if (major == SF_FORMAT_WAV && (inputMajor == SF_FORMAT_WAVEX || r.inputHasChannelMap))
        major = SF_FORMAT_WAVEX;
    // Byte order is carried over only within one container family; 0 leaves it to the container's
    // default.
    const int endian = sameContainer ? r.inputFormat & SF_FORMAT_ENDMASK : 0;

    // What is asked for: --format, else IN's samples (linear ones as they
    // are, others as float), else the lossy container's codec.
    int wanted = r.sampleFormat                            ? SubtypeOf(*r.sampleFormat)
                 : sameContainer || IsLinear(inputSubtype) ? inputSubtype
                                                           : SF_FORMAT_FLOAT;
    // Without --format the codec itself is what is wanted, so writing 16-bit input to OUT.ogg
    // raises no notice about PCM samples.
    if (container.codec != 0 && !r.sampleFormat) wanted = container.codec;
    ChooseSubtype(r, container, major, endian, wanted, choice);
    if (choice.format == 0)
        throw FileError("cannot write " + what + ": " + FormatInfoName(major) + " cannot hold " +
                        FormatInfoName(wanted) + " samples in " + std::to_string(r.channels) +
                        " channels at " + std::to_string(r.sampleRate) +
                        " Hz (choose another --format or extension)");
    // Tests the format chosen, not the container's codec, so Opus input copied to standard output,
    // where the codec is 0, is held to these rates too. 44100 Hz, for one, is refused.
    if ((choice.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS) {
        const int rate = r.sampleRate;
        if (rate != 8000 && rate != 12000 && rate != 16000 && rate != 24000 && rate != 48000)
            throw FileError("cannot write " + what +
                            ": Opus holds 8000, 12000, 16000, 24000 or 48000 Hz, IN is " +
                            std::to_string(rate) +
                            " Hz (resample first, e.g. sox IN -r 48000 ...)");
    }
    return choice;
}

// Opus is told by its subtype because it shares the Ogg container with Vorbis, which is not
// excluded.
bool WritesEmptyFiles(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    return major != SF_FORMAT_FLAC && major != SF_FORMAT_MPEG && subtype != SF_FORMAT_OPUS;
}

// Byte order is masked away and does not appear in the text.
std::string DescribeFormat(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    std::string text = FormatInfoName(major);
    if (subtype != 0) text += ", " + FormatInfoName(subtype);
    return text;
}

}  // namespace quenzel::cli
