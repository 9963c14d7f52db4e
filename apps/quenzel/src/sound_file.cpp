/*
 * Reads and writes sound files through libsndfile, with samples passed as interleaved floats.
 * SoundReader opens a path, or standard input copied to a temporary file, and works out how many
 * frames the header promised; Read counts what arrives and keeps an error instead of throwing it,
 * and Shortfall compares the two at the end. SoundWriter turns floats into the file's sample type
 * through encoder_ and writes to the descriptor that out_ holds. Its output counts only once
 * Commit has closed the libsndfile handle and committed out_, so Commit comes last and no Write
 * may follow it.
 */
#include "sound_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "interrupt.h"
#include "output_format.h"
#include "wav_float_header.h"

namespace quenzel::cli {

namespace {

// Standard input may be a pipe, which libsndfile cannot seek in: it is
// copied to an unnamed temporary file first.
int SpoolStandardInput() {
    // Belongs to this function until it returns, so each throw below closes it first; afterwards
    // the caller has to close it.
    const int fd = AnonymousTemporaryFile();
    char buffer[1 << 16];
    for (;;) {
        // Checked on every pass: a signal that breaks off a blocked read gives EINTR, and the loop
        // comes back here.
        if (interruptSignal != 0) {
            ::close(fd);
            throw Interrupted();
        }
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved because close may change errno.
            const int error = errno;
            ::close(fd);
            throw FileError(std::string("cannot read standard input: ") + std::strerror(error));
        }
        if (n == 0) break;
        // write may take fewer bytes than asked, so the rest is offered again until the block is
        // out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                const int error = errno;
                ::close(fd);
                throw FileError(std::string("cannot spool standard input: ") + std::strerror(error));
            }
            done += w;
        }
    }
    ::lseek(fd, 0, SEEK_SET);
    // The offset is back at 0, where libsndfile will look for the header.
    return fd;
}

// libsndfile trims a WAV or AIFF file's frame count to the data present and
// says so in its log ("data : 176400 (should be 99956)"): the frames the
// header promised, from the sizes there.
int64_t PromisedFrames(SNDFILE* file, int64_t frames) {
    // The command fills the buffer with text ended by a NUL; the string is then cut there, so that
    // the searches below do not run into the unused rest.
    std::string log(16384, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.resize(std::strlen(log.c_str()));
    for (const char* chunk : {"data : ", "SSND : "}) {
        const std::size_t at = log.find(chunk);
        if (at == std::string::npos) continue;
        long long claimed = 0;
        long long present = 0;
        // Both numbers must be there: a line without "(should be" yields one and is passed over,
        // since nothing was trimmed.
        if (std::sscanf(log.c_str() + at + std::strlen(chunk), "%lld (should be %lld)", &claimed,
                        &present) == 2 &&
            present > 0 && claimed > present) {
            // SSND counts 8 bytes of offset and block size before the samples.
            const long long skip = chunk[0] == 'S' ? 8 : 0;
            // Multiplied before dividing, as the integer ratio alone would round down. For 16-bit
            // stereo, 99956 bytes present are 24989 frames, and 24989 * 176400 / 99956 gives the
            // 44100 promised.
            if (present > skip) return frames * (claimed - skip) / (present - skip);
        }
    }
    if (const std::size_t at = log.find("Frames      : "); at != std::string::npos) {
        // 14 is the length of the label searched for. The count is taken only when it exceeds the
        // frames present, so the promise is never below `frames`.
        const long long promised = std::atoll(log.c_str() + at + 14);
        if (promised > frames) return promised;
    }
    return frames;
}

// Containers whose 16-bit samples are plain PCM, read as shorts without
// conversion.
bool HoldsPlainShorts(int format) {
    // Both parts of the format must match; other files are read by libsndfile as floats, which is
    // slower but gives the same values.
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

SoundReader::SoundReader(const std::string& path) : name_(path == "-" ? "standard input" : path) {
    if (path == "-") {
        spool_ = SpoolStandardInput();
        // SF_FALSE leaves the descriptor open when sf_close runs; the destructor closes spool_
        // itself, after the handle that reads from it.
        file_ = sf_open_fd(spool_, SFM_READ, &info_, SF_FALSE);
        if (file_ == nullptr)
            throw FileError("cannot read standard input as sound: " + std::string(sf_strerror(nullptr)));
    } else {
        // Asked before libsndfile, so that a missing or forbidden path is reported with the
        // system's own reason and a directory is named as such.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            throw FileError("cannot read '" + path + "': " + std::strerror(errno));
        if (S_ISDIR(st.st_mode)) throw FileError("cannot read '" + path + "': it is a directory");
        file_ = sf_open(path.c_str(), SFM_READ, &info_);
        if (file_ == nullptr)
            throw FileError("cannot read '" + path + "' as sound: " + sf_strerror(nullptr));
    }
    // No frames is a file like any other (its output has none either); no
    // channels is not a sound.
    if (info_.frames < 0 || info_.channels < 1) {
        sf_close(file_);
        file_ = nullptr;
        throw FileError((path == "-" ? "standard input" : "'" + path + "'") + " holds no audio");
    }
    // Taken once, right after opening: Shortfall measures against promised_, and ReadFrames picks
    // its way of reading by shortSamples_.
    promised_ = PromisedFrames(file_, info_.frames);
    shortSamples_ = HoldsPlainShorts(info_.format);
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(file_);
    if (spool_ >= 0) ::close(spool_);
}

// Returns the frames read, fewer than asked at the end of the data. A libsndfile error is kept in
// readError_ for Shortfall rather than thrown, so what was read before it can still be used; after
// one, each call returns 0.
int64_t SoundReader::Read(float* samples, int64_t frames) {
    if (!readError_.empty()) return 0;
    const sf_count_t got = ReadFrames(samples, frames);
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR) readError_ = sf_strerror(file_);
    read_ += got;
    return got;
}

sf_count_t SoundReader::ReadFrames(float* samples, int64_t frames) {
    if (!shortSamples_) return sf_readf_float(file_, samples, frames);
    // 16-bit PCM read as it lies in the file, and scaled here by 2^-15, which
    // is exact: the floats libsndfile would give, without its small buffer.
    shorts_.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(info_.channels));
    const sf_count_t got = sf_readf_short(file_, shorts_.data(), frames);
    // A negative count would become a huge one in the unsigned type, so it is taken as 0.
    const auto count = static_cast<std::size_t>(got > 0 ? got : 0) * static_cast<std::size_t>(info_.channels);
    // -32768 becomes -1.0 and 16384 becomes 0.5. A float's 24-bit significand holds any 16-bit
    // value, so nothing is rounded.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(shorts_[i]) * 0x1p-15f;
    return got;
}

// Meaningful only once the caller has read to the end, since until then read_ is below promised_
// for a whole file too. An error is reported even when all the promised frames arrived.
std::optional<std::string> SoundReader::Shortfall() const {
    if (read_ >= promised_ && readError_.empty()) return std::nullopt;
    std::string text = name_ + " is truncated: its header promises " + std::to_string(promised_) +
                       " frames, " + std::to_string(read_) + " could be read";
    if (!readError_.empty()) text += " (" + readError_ + ")";
    return text + "; those were filtered";
}

// Tags that are absent or empty are left out, so the list may be empty.
std::vector<std::pair<int, std::string>> SoundReader::Tags() const {
    std::vector<std::pair<int, std::string>> tags;
    for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
        if (const char* text = sf_get_string(file_, kind); text != nullptr && *text != '\0')
            tags.emplace_back(kind, text);
    return tags;
}

std::vector<int> SoundReader::ChannelMap() const {
    std::vector<int> map(static_cast<std::size_t>(info_.channels));
    // The size is in bytes, not entries. A file without a map makes the command fail, and the
    // result is then empty, which SetChannelMap ignores.
    if (sf_command(file_, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                   static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
        map.clear();
    return map;
}

SoundWriter::SoundWriter(const std::string& path, bool force, int format, int channels,
                         int sampleRate, bool dither)
    : out_(path, force), format_(format), channels_(channels),
      encoder_(SampleFormatOf(format), dither) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    // SF_FALSE keeps the descriptor with out_: Commit still needs it after sf_close.
    file_ = sf_open_fd(out_.fd(), SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr)
        throw FileError("cannot write '" + out_.name() + "': " + sf_strerror(nullptr));
    // We clip, and count, ourselves.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_FALSE);
}

// file_ is still set here only if Commit did not get as far as closing it; out_ has then not been
// committed.
SoundWriter::~SoundWriter() {
    if (file_ != nullptr) sf_close(file_);
}

void SoundWriter::SetTags(const std::vector<std::pair<int, std::string>>& tags) {
    // Not every container stores every tag; those it cannot are dropped.
    for (const auto& [kind, text] : tags) sf_set_string(file_, kind, text.c_str());
}

void SoundWriter::SetChannelMap(const std::vector<int>& map) {
    // Also turns away the empty map that stands for "none given".
    if (map.size() != static_cast<std::size_t>(channels_)) return;
    // sf_command takes a pointer to non-const data, hence the copy.
    std::vector<int> copy = map;
    sf_command(file_, SFC_SET_CHANNEL_MAP_INFO, copy.data(), static_cast<int>(copy.size() * sizeof(int)));
}

void SoundWriter::Write(const float* samples, int64_t frames) {
    // Samples over all channels, which the encoder counts in, while libsndfile's calls count
    // frames: 1024 stereo frames are 2048 samples.
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
    sf_count_t written = 0;
    switch (encoder_.coding()) {
    case SampleCoding::Float:
        // Float samples go out as they are; the encoder only takes note of their peak.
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
    // A short count is an error at once, as the caller has no way to offer the remaining frames
    // again.
    if (written != frames)
        throw FileError("cannot write '" + out_.name() + "': " + sf_strerror(file_));
}

// The order matters: the error and its text are read while the handle exists, and sf_close must
// finish the header before anything else touches the descriptor.
void SoundWriter::Commit() {
    sf_write_sync(file_);
    const int error = sf_error(file_);
    const std::string reason = sf_strerror(file_);
    const int closed = sf_close(file_);
    // Cleared before anything can throw, so that the destructor does not close the handle a second
    // time.
    file_ = nullptr;
    if (error != SF_ERR_NO_ERROR || closed != 0)
        throw FileError("cannot write '" + out_.name() + "': " + reason);
    const int major = format_ & SF_FORMAT_TYPEMASK;
    if ((major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) && !AddFloatFmtExtension(out_.fd()))
        throw FileError("cannot write '" + out_.name() + "': " + std::strerror(errno));
    // The last look before the output is made final: an interrupt seen here leaves out_
    // uncommitted.
    if (interruptSignal != 0) throw Interrupted();
    out_.Commit();
}

// Compares device and inode, so different spellings of a path, symbolic links and hard links to
// one file all match. If either path cannot be examined, such as an output that does not exist
// yet, the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quenzel::cli
