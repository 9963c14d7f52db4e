#include "sound_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "errors.h"

namespace quenzel::cli {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Extension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot + 1));
}

// The container an extension names, from libsndfile's own list, or 0.
int MajorForExtension(const std::string& extension) {
    static const std::map<std::string, int> aliases = {
        {"aif", SF_FORMAT_AIFF}, {"aifc", SF_FORMAT_AIFF}, {"wave", SF_FORMAT_WAV},
        {"ogg", SF_FORMAT_OGG},  {"opus", SF_FORMAT_OGG},  {"snd", SF_FORMAT_AU}};
    if (extension.empty()) return 0;
    if (const auto it = aliases.find(extension); it != aliases.end()) return it->second;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
        if (info.extension != nullptr && extension == info.extension) return info.format;
    }
    return 0;
}

std::string FormatInfoName(int format, int command) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, command, &info, sizeof info) != 0 || info.name == nullptr)
        return "format 0x" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(format));
            return std::string(hex);
        }();
    return info.name;
}

std::string Directory(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkstemp makes the file private. A replaced file keeps its permissions; a
// new one gets what the umask leaves of rw-rw-rw-.
void GiveModeOfDestination(int fd, const std::string& path) {
    struct stat current {};
    if (::stat(path.c_str(), &current) == 0) {
        ::fchmod(fd, current.st_mode & 07777);
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

// Output is written to a temporary file beside `path` and renamed over it only
// once complete, so a failure never leaves a truncated file. Returns the open
// descriptor and sets `temporary` to the file's name.
int OpenTemporaryBeside(const std::string& path, std::string& temporary) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw FileError("cannot write '" + path + "': it is a directory");
    std::string pattern = Directory(path) + "/." + BaseName(path) + ".quenzel-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw FileError("cannot write '" + path + "': " + std::strerror(errno));
    temporary = pattern;
    GiveModeOfDestination(fd, path);
    return fd;
}

}  // namespace

SoundReader::SoundReader(const std::string& path) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw FileError("cannot read '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw FileError("cannot read '" + path + "': it is a directory");
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (file_ == nullptr)
        throw FileError("cannot read '" + path + "' as sound: " + sf_strerror(nullptr));
    if (info_.frames <= 0 || info_.channels < 1) {
        sf_close(file_);
        file_ = nullptr;
        throw FileError("'" + path + "' holds no audio");
    }
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(file_);
}

int64_t SoundReader::Read(float* samples, int64_t frames) {
    const sf_count_t got = sf_readf_float(file_, samples, frames);
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR)
        throw FileError("cannot read '" + path_ + "': " + sf_strerror(file_));
    return got;
}

std::vector<std::pair<int, std::string>> SoundReader::Tags() const {
    std::vector<std::pair<int, std::string>> tags;
    for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
        if (const char* text = sf_get_string(file_, kind); text != nullptr && *text != '\0')
            tags.emplace_back(kind, text);
    return tags;
}

SoundWriter::SoundWriter(const std::string& path, int format, int channels, int sampleRate)
    : path_(path), channels_(channels), encoder_(SampleFormatOf(format)) {
    const int fd = OpenTemporaryBeside(path, temporary_);

    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file_ == nullptr) {
        const std::string reason = sf_strerror(nullptr);
        ::close(fd);
        Discard();
        throw FileError("cannot write '" + path + "': " + reason);
    }
    // We clip, and count, ourselves.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_FALSE);
}

SoundWriter::~SoundWriter() {
    Discard();
}

void SoundWriter::Discard() noexcept {
    if (file_ != nullptr) {
        sf_close(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void SoundWriter::SetTags(const std::vector<std::pair<int, std::string>>& tags) {
    // Not every container stores every tag; those it cannot are dropped.
    for (const auto& [kind, text] : tags) sf_set_string(file_, kind, text.c_str());
}

void SoundWriter::Write(const float* samples, int64_t frames) {
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
    sf_count_t written = 0;
    switch (encoder_.coding()) {
    case SampleCoding::Float: written = sf_writef_float(file_, samples, frames); break;
    case SampleCoding::Integer:
        written = sf_writef_int(file_, encoder_.ToIntegers(samples, count).data(), frames);
        break;
    case SampleCoding::Bounded:
        written = sf_writef_float(file_, encoder_.ToBounded(samples, count).data(), frames);
        break;
    }
    if (written != frames) throw FileError("cannot write '" + path_ + "': " + sf_strerror(file_));
}

void SoundWriter::Commit() {
    sf_write_sync(file_);
    const int error = sf_error(file_);
    const std::string reason = sf_strerror(file_);
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (error != SF_ERR_NO_ERROR || closed != 0)
        throw FileError("cannot write '" + path_ + "': " + reason);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0)
        throw FileError("cannot write '" + path_ + "': " + std::strerror(errno));
    temporary_.clear();
}

int OutputFormat(int inputFormat, const std::string& outputPath,
                 std::optional<RequestedFormat> requested, int channels) {
    const int inputMajor = inputFormat & SF_FORMAT_TYPEMASK;
    const int named = MajorForExtension(Extension(outputPath));
    const bool sameContainer = named == 0 || named == inputMajor;
    const int major = sameContainer ? inputMajor : named;

    int subtype = inputFormat & SF_FORMAT_SUBMASK;
    if (requested)
        subtype = *requested == RequestedFormat::Float   ? SF_FORMAT_FLOAT
                  : *requested == RequestedFormat::Pcm16 ? SF_FORMAT_PCM_16
                                                         : SF_FORMAT_PCM_24;
    else if (major == SF_FORMAT_OGG && !sameContainer)
        subtype = SF_FORMAT_VORBIS;
    const int endian = sameContainer ? inputFormat & SF_FORMAT_ENDMASK : 0;

    SF_INFO probe{};
    probe.channels = channels;
    probe.samplerate = 44100;
    probe.format = major | subtype | endian;
    if (sf_format_check(&probe) == 0) {
        probe.format = major | subtype;
        if (sf_format_check(&probe) == 0)
            throw FileError("cannot write '" + outputPath + "': " + DescribeFormat(major) +
                            " cannot hold " + FormatInfoName(subtype, SFC_GET_FORMAT_INFO) +
                            " samples in " + std::to_string(channels) +
                            " channels (choose another --format or extension)");
    }
    return probe.format;
}

std::string DescribeFormat(int format) {
    const int major = format & SF_FORMAT_TYPEMASK;
    const int subtype = format & SF_FORMAT_SUBMASK;
    std::string text = FormatInfoName(major, SFC_GET_FORMAT_INFO);
    if (subtype != 0) text += ", " + FormatInfoName(subtype, SFC_GET_FORMAT_INFO);
    return text;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace quenzel::cli

namespace quenzel::cli {

void WriteTextFile(const std::string& path, const std::string& content) {
    std::string temporary;
    const int fd = OpenTemporaryBeside(path, temporary);
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    const int error = left > 0 ? errno : 0;
    if (::close(fd) != 0 || left > 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = error != 0 ? error : errno;
        ::unlink(temporary.c_str());
        throw FileError("cannot write '" + path + "': " + std::strerror(reason));
    }
}

}  // namespace quenzel::cli
