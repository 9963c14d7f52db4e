// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Sound files through libsndfile: a reader (a path, or "-" for standard
// input) and a writer that puts its file in place through an OutputFile.
// Both go through SoundIo, so that no failure of the system goes unseen.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sound/buffered_io.h"
#include "sound/output_file.h"
#include "sound/sample_writer.h"
#include "sound/sound_io.h"
#include "sound/sound_metadata.h"
#include "sound/stream_header.h"
#include "sound/wav_float_header.h"

namespace quenzel::cli {

class SoundReader {
public:
    // Throws a file error when `path` cannot be opened or read as sound.
    // `raw` gives the rate, channels and format of headerless input.
    explicit SoundReader(const std::string& path, const std::optional<SF_INFO>& raw = std::nullopt);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    const SF_INFO& info() const { return info_; }
    // "standard input" for "-", else the path.
    const std::string& name() const { return name_; }
    // The frames IN holds, when it says: not for a stream whose header
    // leaves the length open (sox and ffmpeg writing to a pipe).
    std::optional<int64_t> frames() const;
    // Read from a pipe as it comes, not through a temporary file.
    bool streamed() const { return io_ != nullptr && io_->kind() == SoundIo::Kind::StreamIn; }
    // What the user should know about how IN is read, or "".
    const std::string& notice() const { return notice_; }
    // Reads up to `frames` frames of interleaved floats; 0 at the end. A read
    // or decoding error ends the file early and is kept for Damage().
    int64_t Read(float* samples, int64_t frames);
    // Known as soon as IN is opened: its header promises more frames than
    // it holds, or a WAV's data chunk says 0 bytes with sound after it.
    std::optional<std::string> Truncation() const;
    // That sound after a data chunk of 0 bytes, read as ffmpeg reads it:
    // what was found, or nothing when there is no such sound.
    std::optional<std::string> ReadUnsizedData();
    // After reading: what was missing or could not be decoded, or nothing
    // when every frame IN promises was read.
    std::optional<std::string> Damage() const;
    // The file's text tags (title, artist …), to carry over to the output.
    std::vector<std::pair<int, std::string>> Tags() const;
    // The speaker of each channel, when the file names them.
    std::vector<int> ChannelMap() const;
    // bext, cart, instrument, cues, and what cannot be carried.
    SoundMetadata Metadata() const;
    SNDFILE* handle() const { return file_; }

private:
    void Open(int fd, bool regular, const std::optional<SF_INFO>& raw);
    // How IN is read: as a file, raw from a pipe, from a pipe after the WAV
    // or AU header read here (returned), or spooled to a temporary file.
    std::optional<StreamInput> ChooseInput(int fd, bool regular, bool raw, const std::string& what);
    // libsndfile over the I/O ChooseInput set up; throws when it refuses IN.
    void OpenSoundFile(const std::string& what);
    // The frames IN promises, and the layout the header read here gave.
    void TakeLength(const std::optional<StreamInput>& stream, int fd);
    sf_count_t ReadFrames(float* samples, int64_t frames);

    std::string name_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    std::unique_ptr<SoundIo> io_;
    std::unique_ptr<BufferedIo> buffered_;  // a seekable IN: between libsndfile and io_
    int fd_ = -1;
    bool ownsFd_ = false;
    int spool_ = -1;
    bool lengthKnown_ = true;
    bool oggUnfinished_ = false;
    // A WAV or AU header read here, the samples through libsndfile raw.
    bool streamLayout_ = false;
    std::vector<int> streamMap_;
    std::vector<std::pair<int, std::string>> streamTags_;
    std::vector<std::string> streamSkipped_;
    int64_t promised_ = 0;
    int64_t unsizedOffset_ = 0;
    int64_t unsizedFrames_ = 0;
    int64_t read_ = 0;
    std::string readError_;
    std::string notice_;
    bool shortSamples_ = false;
    std::vector<short> shorts_;
};

// Writes a sound file through an OutputFile; Commit() puts it in place.
// Destroyed without a commit, it leaves the destination as it was.
class SoundWriter {
public:
    // `frames` is the length to come, when known: it decides whether a WAV
    // needs RF64's 64-bit sizes.
    SoundWriter(const std::string& path, bool force, int format, int channels, int sampleRate,
                bool dither, std::optional<int64_t> frames = std::nullopt);
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Each returns what OUT cannot hold, in words.
    std::vector<std::string> SetTags(const std::vector<std::pair<int, std::string>>& tags);
    std::vector<std::string> SetMetadata(const SoundMetadata& metadata);
    void SetChannelMap(const std::vector<int>& map);
    void Write(const float* samples, int64_t frames);
    void Commit();
    const OutputFile& file() const { return out_; }
    const SampleEncoder& encoder() const { return encoder_; }
    // The format written, which may differ from the one asked for (RF64
    // for a WAV past 4 GiB).
    int format() const { return format_; }
    // What the user should know about how OUT is written, each a line.
    const std::vector<std::string>& notices() const { return notices_; }
    SNDFILE* handle() const { return file_; }

private:
    void Open(int format);
    void WriteHeader();
    [[noreturn]] void Fail();

    OutputFile out_;
    int format_;
    int channels_;
    int sampleRate_;
    SampleEncoder encoder_;
    std::unique_ptr<SoundIo> io_;
    std::unique_ptr<BufferedIo> buffered_;    // a seekable OUT: on io_
    std::unique_ptr<FloatFmtSplice> splice_;  // float WAV: between libsndfile and buffered_
    SNDFILE* file_ = nullptr;
    // A stream: its header goes out before the first samples, which
    // libsndfile writes raw.
    bool headerPending_ = false;
    std::vector<std::pair<int, std::string>> tags_;
    std::vector<int> channelMap_;
    bool rf64MayDowngrade_ = false;
    std::vector<std::string> notices_;
};

// Whether two paths name one existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);

// The bytes a sample of libsndfile's `subtype` takes, or 0 where samples
// are not whole bytes (ADPCM, GSM …).
int BytesPerSample(int subtype);

// The most a container with 32-bit sizes holds, in bytes
// (QUENZEL_WAV_LIMIT_BYTES, a test's hook, lowers it).
int64_t ThirtyTwoBitLimit();

}  // namespace quenzel::cli
