// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// SoundReader: a sound file or pipe opened through libsndfile, its length
// checked against what its header promised, its frames, tags and metadata.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/input_spool.h"
#include "sound/ogg_probe.h"
#include "sound/sound_file.h"
#include "sound/stream_header.h"
#include "support/errors.h"
#include "support/interrupt.h"
#include "support/quantity_text.h"

namespace quenzel::cli {

namespace {

// The number a line of libsndfile's log gives after `label`, or -1.
long long LoggedNumber(const std::string& log, const char* label) {
    const std::size_t at = log.find(label);
    if (at == std::string::npos) return -1;
    long long value = -1;
    if (std::sscanf(log.c_str() + at + std::strlen(label), "%lld", &value) != 1) return -1;
    return value;
}

// libsndfile trims a file's frame count to the data present, and its log
// keeps what the header said ("data : 176400 (should be 99956)"): the frames
// the header promised, from the sizes there. A size that means "unknown"
// (what sox and ffmpeg write to a pipe, kept in a file) promises nothing.
// `frameBytes` is 0 where frames are not whole bytes (ADPCM, GSM).
int64_t PromisedFrames(const std::string& log, int64_t frames, int major, int64_t frameBytes) {
    for (const char* chunk : {"data : ", "SSND : ", "Data Size   : "}) {
        const std::size_t at = log.find(chunk);
        if (at == std::string::npos) continue;
        long long claimed = 0;
        long long present = 0;
        if (std::sscanf(log.c_str() + at + std::strlen(chunk), "%lld (should be %lld)", &claimed,
                        &present) == 2 &&
            present > 0 && claimed > present) {
            if (chunk[0] != 'S' && IsStreamingWavSize(static_cast<uint32_t>(claimed)))
                return frames;
            // SSND counts 8 bytes of offset and block size before the samples.
            const long long skip = chunk[0] == 'S' ? 8 : 0;
            if (frameBytes > 0) return (claimed - skip) / frameBytes;
            if (present > skip) return frames * (claimed - skip) / (present - skip);
        }
    }
    // Sony Wave64 and RF64 log the data size their header gives, trimmed or
    // not: Wave64's counts its 24-byte chunk header.
    if (frameBytes > 0 && major == SF_FORMAT_W64) {
        const long long claimed = LoggedNumber(log, "\ndata : ");
        if (claimed > 24 && (claimed - 24) / frameBytes > frames)
            return (claimed - 24) / frameBytes;
    }
    if (frameBytes > 0 && major == SF_FORMAT_RF64) {
        const long long claimed = LoggedNumber(log, "Data size : ");
        if (claimed > 0 && claimed / frameBytes > frames) return claimed / frameBytes;
    }
    if (const std::size_t at = log.find("Frames      : "); at != std::string::npos) {
        const long long promised = std::atoll(log.c_str() + at + 14);
        if (promised > frames) return promised;
    }
    return frames;
}

// Where the samples of a WAV's data chunk start, or -1.
int64_t WavDataOffset(int fd) {
    unsigned char head[12];
    if (::pread(fd, head, sizeof head, 0) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return -1;
    for (int64_t at = 12;;) {
        unsigned char chunk[8];
        if (::pread(fd, chunk, sizeof chunk, at) != 8) return -1;
        const int64_t size = int64_t{chunk[4]} | int64_t{chunk[5]} << 8 | int64_t{chunk[6]} << 16 |
                             int64_t{chunk[7]} << 24;
        if (std::memcmp(chunk, "data", 4) == 0) return at + 8;
        at += 8 + size + (size & 1);
    }
}

std::string LogOf(SNDFILE* file) {
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Containers whose 16-bit samples are plain PCM, read as shorts without
// conversion.
bool HoldsPlainShorts(int format) {
    if ((format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16) return false;
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
    case SF_FORMAT_RAW: return true;
    default: return false;
    }
}

}  // namespace

SoundReader::SoundReader(const std::string& path, const std::optional<SF_INFO>& raw)
    : name_(path == "-" ? "standard input" : path) {
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            throw FileError("cannot read '" + path + "': " + std::strerror(errno));
        if (S_ISDIR(st.st_mode)) throw FileError("cannot read '" + path + "': it is a directory");
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw FileError("cannot read '" + path + "': " + std::strerror(errno));
        ownsFd_ = true;
    }
    struct stat st {};
    const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    try {
        Open(fd_, regular, raw);
    } catch (...) {
        if (ownsFd_) ::close(fd_);
        if (spool_ >= 0) ::close(spool_);
        throw;
    }
}

void SoundReader::Open(int fd, bool regular, const std::optional<SF_INFO>& raw) {
    const std::string what = fd == STDIN_FILENO ? name_ : "'" + name_ + "'";
    const std::optional<StreamInput> stream = ChooseInput(fd, regular, raw.has_value(), what);
    if (raw) info_ = *raw;
    if (stream) {
        info_.samplerate = stream->layout.sampleRate;
        info_.channels = stream->layout.channels;
        info_.format = stream->rawFormat;
    }
    OpenSoundFile(what);
    if (streamed())
        io_->ReturnPartialFrames(int64_t{info_.channels} *
                                 std::max(1, BytesPerSample(info_.format & SF_FORMAT_SUBMASK)));
    TakeLength(stream, fd);
    // No frames is a file like any other (its output has none either); no
    // channels is not a sound.
    if ((lengthKnown_ && info_.frames < 0) || info_.channels < 1) {
        sf_close(file_);
        file_ = nullptr;
        throw FileError(what + " holds no audio");
    }
    shortSamples_ = HoldsPlainShorts(info_.format);
}

std::optional<StreamInput> SoundReader::ChooseInput(int fd, bool regular, bool raw,
                                                    const std::string& what) {
    if (regular) {
        io_ = std::make_unique<SoundIo>(fd, SoundIo::Kind::Seekable);
        return std::nullopt;
    }
    if (raw) {
        io_ = std::make_unique<SoundIo>(fd, SoundIo::Kind::StreamIn);
        return std::nullopt;
    }
    std::string head(12, '\0');
    const int64_t got = ReadFully(fd, head.data(), static_cast<int64_t>(head.size()));
    if (got < 0) throw FileError("cannot read " + what + ": " + std::strerror(errno));
    head.resize(static_cast<std::size_t>(got));
    std::string consumed;
    std::optional<StreamInput> stream;
    try {
        stream = ReadStreamHeader(fd, head, consumed);
    } catch (const std::runtime_error& e) {
        throw FileError("cannot read " + what + " as sound: " + e.what());
    }
    if (stream) {
        io_ = std::make_unique<SoundIo>(fd, SoundIo::Kind::StreamIn);
        return stream;
    }
    // libsndfile seeks in the other containers.
    spool_ = Spool(fd, consumed, what);
    io_ = std::make_unique<SoundIo>(spool_, SoundIo::Kind::Seekable);
    notice_ = what +
              " is not WAV or AU of plain samples, which are read as they come: it is "
              "read whole into a temporary file first";
    return std::nullopt;
}

void SoundReader::OpenSoundFile(const std::string& what) {
    if (io_->kind() == SoundIo::Kind::Seekable) {
        // A file is read in large blocks whatever libsndfile asks for.
        buffered_ = std::make_unique<BufferedIo>(*io_);
        file_ = sf_open_virtual(buffered_->callbacks(), SFM_READ, &info_, buffered_.get());
    } else {
        file_ = sf_open_virtual(io_->callbacks(), SFM_READ, &info_, io_.get());
    }
    if (file_ == nullptr) {
        const std::string reason =
            !io_->ErrorText().empty() ? io_->ErrorText() : sf_strerror(nullptr);
        throw FileError("cannot read " + what + " as sound: " + reason);
    }
}

void SoundReader::TakeLength(const std::optional<StreamInput>& stream, int fd) {
    if (stream) {
        // Told by the header read here: its container, its length unless it
        // leaves that open, its speakers and tags.
        info_.format = stream->layout.format;
        const int64_t frameBytes =
            int64_t{info_.channels} * BytesPerSample(info_.format & SF_FORMAT_SUBMASK);
        lengthKnown_ = stream->dataBytes.has_value();
        info_.frames = lengthKnown_ ? *stream->dataBytes / frameBytes : 0;
        promised_ = info_.frames;
        streamMap_ = stream->layout.channelMap;
        streamTags_ = stream->layout.tags;
        streamSkipped_ = stream->skipped;
        streamLayout_ = true;
    } else if (streamed()) {
        lengthKnown_ = false;  // raw
        info_.frames = 0;
    } else {
        const std::string log = LogOf(file_);
        lengthKnown_ = info_.frames < INT64_MAX / 4;
        const int major = info_.format & SF_FORMAT_TYPEMASK;
        const int64_t frameBytes =
            int64_t{info_.channels} * BytesPerSample(info_.format & SF_FORMAT_SUBMASK);
        promised_ = lengthKnown_ ? PromisedFrames(log, info_.frames, major, frameBytes) : 0;
        // A recorder stopped before it finished its header leaves a data
        // chunk that says 0 bytes, with the sound after it.
        const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
        if (wav && spool_ < 0 && info_.frames == 0 && frameBytes > 0 &&
            log.find("\ndata : 0\n") != std::string::npos) {
            const int64_t offset = WavDataOffset(fd);
            struct stat st {};
            if (offset > 0 && ::fstat(fd, &st) == 0 && st.st_size > offset) {
                unsizedOffset_ = offset;
                unsizedFrames_ = (st.st_size - offset) / frameBytes;
            }
        }
        if (major == SF_FORMAT_OGG) oggUnfinished_ = !OggEndsProperly(spool_ >= 0 ? spool_ : fd);
    }
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(file_);
    if (spool_ >= 0) ::close(spool_);
    if (ownsFd_) ::close(fd_);
}

std::optional<int64_t> SoundReader::frames() const {
    if (!lengthKnown_) return std::nullopt;
    return info_.frames;
}

int64_t SoundReader::Read(float* samples, int64_t frames) {
    if (interruptSignal != 0) throw Interrupted();
    if (!readError_.empty()) return 0;
    // Raw samples after a streamed header end where its data does.
    if (streamLayout_ && lengthKnown_) frames = std::min(frames, promised_ - read_);
    if (frames <= 0) return 0;
    const sf_count_t got = ReadFrames(samples, frames);
    if (interruptSignal != 0) throw Interrupted();
    if (got < frames) {
        if (!io_->ErrorText().empty())
            readError_ = io_->ErrorText();
        else if (sf_error(file_) != SF_ERR_NO_ERROR)
            readError_ = sf_strerror(file_);
    }
    read_ += got;
    return got;
}

sf_count_t SoundReader::ReadFrames(float* samples, int64_t frames) {
    if (!shortSamples_) return sf_readf_float(file_, samples, frames);
    // 16-bit PCM read as it lies in the file, and scaled here by 2^-15, which
    // is exact: the floats libsndfile would give, without its small buffer.
    shorts_.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(info_.channels));
    const sf_count_t got = sf_readf_short(file_, shorts_.data(), frames);
    const auto count =
        static_cast<std::size_t>(got > 0 ? got : 0) * static_cast<std::size_t>(info_.channels);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(shorts_[i]) * 0x1p-15f;
    return got;
}

std::optional<std::string> SoundReader::Truncation() const {
    if (unsizedFrames_ > 0)
        return name_ + " says its data chunk holds 0 bytes, yet " +
               Counted(unsizedFrames_, "frame") +
               " follow it (as a recorder that stopped before finishing its header leaves it)";
    if (!lengthKnown_ || promised_ <= info_.frames) return std::nullopt;
    return name_ + " is truncated: its header promises " + std::to_string(promised_) +
           " frames, it holds " + std::to_string(info_.frames);
}

std::optional<std::string> SoundReader::ReadUnsizedData() {
    if (unsizedFrames_ <= 0) return std::nullopt;
    std::string said = *Truncation();
    // The samples from the data chunk to the end, raw, in the WAV's coding.
    SF_INFO raw{};
    raw.samplerate = info_.samplerate;
    raw.channels = info_.channels;
    raw.format = SF_FORMAT_RAW | (info_.format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
    if (::lseek(fd_, unsizedOffset_, SEEK_SET) != unsizedOffset_)
        throw FileError("cannot read '" + name_ + "': " + std::strerror(errno));
    sf_close(file_);
    file_ = nullptr;
    buffered_.reset();
    io_ = std::make_unique<SoundIo>(fd_, SoundIo::Kind::Seekable);
    buffered_ = std::make_unique<BufferedIo>(*io_);
    file_ = sf_open_virtual(buffered_->callbacks(), SFM_READ, &raw, buffered_.get());
    if (file_ == nullptr)
        throw FileError("cannot read '" + name_ + "' as sound: " + sf_strerror(nullptr));
    info_.frames = unsizedFrames_;
    promised_ = unsizedFrames_;
    unsizedFrames_ = 0;
    return said + "; those were read as its sound";
}

std::optional<std::string> SoundReader::Damage() const {
    const std::string promise = "its header promises " + std::to_string(promised_) + " frames, " +
                                std::to_string(read_) + " could be read";
    if (!readError_.empty())
        return name_ + " cannot be decoded to the end: " +
               (lengthKnown_ ? promise : std::to_string(read_) + " frames could be read") + " (" +
               readError_ + ")";
    if (lengthKnown_ && read_ < promised_) return name_ + " is truncated: " + promise;
    if (oggUnfinished_)
        return name_ + " is truncated: its Ogg stream stops before its last page; " +
               std::to_string(read_) + " frames could be read";
    return std::nullopt;
}

std::vector<std::pair<int, std::string>> SoundReader::Tags() const {
    if (streamLayout_) return streamTags_;
    std::vector<std::pair<int, std::string>> tags;
    for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
        if (const char* text = sf_get_string(file_, kind); text != nullptr && *text != '\0')
            tags.emplace_back(kind, text);
    return tags;
}

SoundMetadata SoundReader::Metadata() const {
    if (streamLayout_) {
        SoundMetadata m;
        if (!streamSkipped_.empty()) {
            std::string ids;
            for (const std::string& id : streamSkipped_) ids += (ids.empty() ? "" : ", ") + id;
            m.uncarried.push_back("chunk" + std::string(streamSkipped_.size() == 1 ? " " : "s ") +
                                  ids +
                                  ", which a WAV read as it comes through a pipe does not carry");
        }
        return m;
    }
    return ReadMetadata(file_, info_.format, spool_ >= 0 ? spool_ : streamed() ? -1 : fd_);
}

std::vector<int> SoundReader::ChannelMap() const {
    if (streamLayout_) return streamMap_;
    std::vector<int> map(static_cast<std::size_t>(info_.channels));
    if (sf_command(file_, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                   static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
        map.clear();
    return map;
}

}  // namespace quenzel::cli
