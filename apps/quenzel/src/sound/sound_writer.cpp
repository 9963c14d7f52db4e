// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// SoundWriter: a sound file written through libsndfile into an
// OutputFile, its container chosen for the size to come, then committed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sound/output_format.h"
#include "sound/sound_file.h"
#include "sound/stream_header.h"
#include "sound/wav_float_header.h"
#include "support/errors.h"
#include "support/interrupt.h"

namespace quenzel::cli {

namespace {

// Containers whose sizes have 64 bits, or none that can overflow.
bool HasLargeSizes(int major) {
    // A container not listed gets its size checked and a cap on its writes in the constructor, so
    // a new entry here lifts both.
    switch (major) {
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_CAF:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_OGG:
    case SF_FORMAT_MPEG:
    case SF_FORMAT_RAW: return true;
    default: return false;
    }
}

// "4.00 GiB", "172.3 KiB".
std::string Size(int64_t bytes) {
    char text[32];
    const auto b = static_cast<double>(bytes);
    // KiB is the smallest unit, so 512 bytes read "0.5 KiB" and 1536 read "1.5 KiB".
    if (b >= 1024.0 * 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.2f GiB", b / (1024.0 * 1024.0 * 1024.0));
    else if (b >= 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.1f MiB", b / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.1f KiB", b / 1024.0);
    return text;
}

std::string FormatName(int major) {
    SF_FORMAT_INFO info{};
    info.format = major;
    // This command needs no open file: libsndfile looks the name up by the container bits in
    // `info.format`.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr)
        return "this container";
    return info.name;
}

}  // namespace

// Each path ends in Open or throws. A stream gets raw samples behind our own header, or Ogg as
// libsndfile writes it; everything else goes to a seekable file. An empty `frames` means the
// length is not known yet.
SoundWriter::SoundWriter(const std::string& path, bool force, int format, int channels,
                         int sampleRate, bool dither, std::optional<int64_t> frames)
    : out_(path, force),
      format_(format),
      channels_(channels),
      sampleRate_(sampleRate),
      encoder_(SampleFormatOf(format), dither) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    if (out_.isStream()) {
        // Asked only whether such a header exists; the text is thrown away, because tags and
        // channel map arrive later and WriteHeader builds the real one. Raw gives an empty string,
        // which still counts as a header.
        if (StreamHeader({format, channels, sampleRate, {}, {}})) {
            headerPending_ = true;
            io_ = std::make_unique<SoundIo>(out_.streamFd(), SoundIo::Kind::StreamOut);
            // libsndfile is told the samples are raw, so it puts no header of its own before them.
            // `format_` keeps the container asked for, which SetTags and WriteHeader rely on.
            Open(StreamSampleFormat(format));
            return;
        }
        if (major == SF_FORMAT_OGG) {
            io_ = std::make_unique<SoundIo>(out_.streamFd(), SoundIo::Kind::StreamOut);
            Open(format);
            return;
        }
        out_.Spool();
        notices_.push_back(FormatName(major) + " must seek to finish its header: " + out_.name() +
                           " gets the sound from a temporary file once it is complete");
    }
    const int64_t limit = ThirtyTwoBitLimit();
    // The 4096 bytes leave room for the header: 1,000,000 stereo frames of 16 bits come to
    // 4,000,000 + 4096 = 4,004,096. An unknown length gives -1, which no limit is below, so the
    // size checks here let it pass.
    const int64_t bytes = frames ? *frames * channels * BytesPerSample(subtype) + 4096 : -1;
    io_ = std::make_unique<SoundIo>(out_.fd(), SoundIo::Kind::Seekable);
    const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
    SF_INFO probe{};
    probe.samplerate = sampleRate;
    probe.channels = channels;
    probe.format = SF_FORMAT_RF64 | subtype;
    // RF64 does not take every coding a WAV can have. One it refuses stays WAV and falls through
    // to the 32-bit limit below.
    if (wav && sf_format_check(&probe)) {
        if (!frames) {
            // Of unknown length: RF64 that becomes WAV at the end where it fits.
            rf64MayDowngrade_ = true;
            // `format_` follows the container really written, since SetMetadata hands it on to
            // WriteMetadata.
            format_ = SF_FORMAT_RF64 | subtype;
            Open(format_);
            return;
        }
        if (bytes > limit) {
            notices_.push_back(out_.name() + " needs " + Size(bytes) +
                               ", more than WAV's 32-bit sizes can hold (" + Size(limit) +
                               "): writing RF64, WAV with 64-bit sizes, which libsndfile and "
                               "ffmpeg read");
            format_ = SF_FORMAT_RF64 | subtype;
            Open(format_);
            return;
        }
    }
    if (!HasLargeSizes(major)) {
        // A sound known to be too long is refused before any sample is written; one of unknown
        // length can only be stopped by the limit set below.
        if (bytes > limit)
            throw FileError("cannot write '" + out_.name() + "': it needs " + Size(bytes) +
                            ", and " + FormatName(major) + " holds at most " + Size(limit) +
                            "; write .rf64, .w64 or .caf");
        // Past its sizes, such a container would wrap them: refused instead.
        io_->LimitTo(limit);
    }
    Open(format_);
}

// Stacks the layers that libsndfile writes through: the splice (float WAV in a file only), then
// the block buffer (files only), then `io_`. libsndfile keeps the pointer it is given, so these
// objects must outlive `file_`. `rf64MayDowngrade_` must be set before this call.
void SoundWriter::Open(int format) {
    SF_INFO info{};
    info.samplerate = sampleRate_;
    info.channels = channels_;
    info.format = format;
    // A float WAV gets its fmt chunk's cbSize as it is written.
    const int major = format & SF_FORMAT_TYPEMASK;
    const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64;
    const int subtype = format & SF_FORMAT_SUBMASK;
    // A file is written in large blocks whatever libsndfile hands over.
    if (io_->kind() == SoundIo::Kind::Seekable) buffered_ = std::make_unique<BufferedIo>(*io_);
    // A streamed float WAV does not come this way: its format here is raw, and WavHeader writes
    // the cbSize itself.
    if (buffered_ != nullptr && wav &&
        (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE)) {
        splice_ = std::make_unique<FloatFmtSplice>(*buffered_);
        file_ = sf_open_virtual(splice_->callbacks(), SFM_WRITE, &info, splice_.get());
    } else if (buffered_ != nullptr) {
        file_ = sf_open_virtual(buffered_->callbacks(), SFM_WRITE, &info, buffered_.get());
    } else {
        file_ = sf_open_virtual(io_->callbacks(), SFM_WRITE, &info, io_.get());
    }
    if (file_ == nullptr) {
        const std::string reason =
            !io_->ErrorText().empty() ? io_->ErrorText() : sf_strerror(nullptr);
        throw FileError("cannot write '" + out_.name() + "': " + reason);
    }
    // We clip, and count, ourselves.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    // libsndfile accepts this only before the first samples are written.
    if (rf64MayDowngrade_) sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

SoundWriter::~SoundWriter() {
    // Reached with an open file only when Commit did not get as far as closing it. Closing may
    // still write, which works because the layers below are members and are destroyed after this
    // body.
    if (file_ != nullptr) sf_close(file_);
}

// For use while `file_` is open. The system's error goes first, as it says more than libsndfile's
// own account of a failed write.
void SoundWriter::Fail() {
    const std::string reason = !io_->ErrorText().empty() ? io_->ErrorText() : sf_strerror(file_);
    throw FileError("cannot write '" + out_.name() + "': " + reason);
}

// Returns what could not be kept, in words. On a stream this must come before the first Write,
// which sends the header.
std::vector<std::string> SoundWriter::SetTags(
    const std::vector<std::pair<int, std::string>>& tags) {
    if (headerPending_) {
        // A streamed WAV header carries them (LIST/INFO); AU and raw none.
        tags_ = tags;
        const int major = format_ & SF_FORMAT_TYPEMASK;
        if ((major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) || tags.empty()) return {};
        return {"tags"};
    }
    const std::vector<std::string> refused = WriteTags(file_, tags);
    if (refused.empty()) return {};
    std::string names;
    for (const std::string& n : refused) names += (names.empty() ? "" : ", ") + n;
    // Two refused tags a and b give the single entry "tags a, b".
    return {"tag" + std::string(refused.size() == 1 ? " " : "s ") + names};
}

std::vector<std::string> SoundWriter::SetMetadata(const SoundMetadata& metadata) {
    // The headers built for a stream have no place for any of the four, so each one present is
    // reported. Streamed Ogg has no pending header and takes the usual way.
    if (!headerPending_) return WriteMetadata(file_, format_, metadata);
    std::vector<std::string> dropped;
    if (metadata.broadcast) dropped.push_back("broadcast (bext) chunk");
    if (metadata.cart) dropped.push_back("cart chunk");
    if (metadata.instrument) dropped.push_back("instrument (loops, root note)");
    if (metadata.cues) dropped.push_back("cue points");
    return dropped;
}

void SoundWriter::SetChannelMap(const std::vector<int>& map) {
    // An empty map, which SoundReader gives when it knows of none, ends here too.
    if (map.size() != static_cast<std::size_t>(channels_)) return;
    if (headerPending_) {
        channelMap_ = map;
        return;
    }
    // sf_command takes a pointer to non-const data, hence the copy.
    std::vector<int> copy = map;
    sf_command(file_, SFC_SET_CHANNEL_MAP_INFO, copy.data(),
               static_cast<int>(copy.size() * sizeof(int)));
}

void SoundWriter::WriteHeader() {
    if (!headerPending_) return;
    // Cleared first, so that the header goes out once however often this is called.
    headerPending_ = false;
    // Dereferenced without a check: the constructor got a header for the same format, and neither
    // map nor tags decide whether there is one.
    const auto header = StreamHeader({format_, channels_, sampleRate_, channelMap_, tags_});
    const auto size = static_cast<int64_t>(header->size());
    // Goes to `io_` directly, past libsndfile, and so must precede the first samples. Raw has an
    // empty header and writes nothing.
    if (size > 0 && io_->Write(header->data(), size) != size) Fail();
}

void SoundWriter::Write(const float* samples, int64_t frames) {
    WriteHeader();
    // Samples are interleaved: 1000 stereo frames are 2000 values.
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
    sf_count_t written = 0;
    switch (encoder_.coding()) {
    case SampleCoding::Float:
        encoder_.NotePeak(samples, count);
        written = sf_writef_float(file_, samples, frames);
        break;
    case SampleCoding::Integer:
        // Short codes where they suffice: libsndfile writes them straight
        // through when the file's byte order is the machine's.
        written = encoder_.bits() <= 16
                      ? sf_writef_short(file_, encoder_.ToShorts(samples, count).data(), frames)
                      : sf_writef_int(file_, encoder_.ToIntegers(samples, count).data(), frames);
        break;
    case SampleCoding::Bounded:
        written = sf_writef_float(file_, encoder_.ToBounded(samples, count).data(), frames);
        break;
    }
    // The count alone is not enough, since libsndfile can report all frames written after a system
    // error. With a file, an error may also surface only in a later Write or in Commit, when the
    // buffer is flushed.
    if (written != frames || io_->error() != 0) Fail();
}

void SoundWriter::Commit() {
    // A sound without frames never reached Write, and its header is still due.
    WriteHeader();
    // Error and text are taken before sf_close, which frees the handle they come from.
    const int error = sf_error(file_);
    const std::string reason = sf_strerror(file_);
    const int closed = sf_close(file_);
    file_ = nullptr;
    // Must follow sf_close, whose last writes (the finished header, an encoder's rest) land in
    // this buffer, and must precede the error check and the read of the file's first bytes below.
    if (buffered_ != nullptr) buffered_->Flush();
    // libsndfile overlooks some failures (a short write while an encoder
    // flushes, a seek refused): the system's error decides first.
    if (io_->error() != 0)
        throw FileError("cannot write '" + out_.name() + "': " + io_->ErrorText());
    if (error != SF_ERR_NO_ERROR || closed != 0)
        throw FileError("cannot write '" + out_.name() + "': " + reason);
    if (splice_ != nullptr && splice_->failed())
        throw FileError("cannot write '" + out_.name() +
                        "': its float WAV header could not be completed");
    if (rf64MayDowngrade_) {
        char magic[4] = {};
        // The file itself tells which way libsndfile went: "RF64" stays at its start if the sound
        // outgrew WAV. Otherwise `format_` is corrected, so RF64 with 24-bit PCM becomes WAVEX
        // with 24-bit PCM.
        if (::pread(out_.fd(), magic, sizeof magic, 0) == 4 && std::memcmp(magic, "RF64", 4) == 0)
            notices_.push_back(out_.name() +
                               " grew past the 4 GiB a WAV file can hold: it is RF64, WAV "
                               "with 64-bit sizes, which libsndfile and ffmpeg read");
        else
            format_ = (format_ & ~SF_FORMAT_TYPEMASK) | SF_FORMAT_WAVEX;
    }
    // Checked last, so that an interrupt during the closing steps still keeps the output from
    // being committed.
    if (interruptSignal != 0) throw Interrupted();
    out_.Commit();
}

}  // namespace quenzel::cli
