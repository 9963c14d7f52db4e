// Sound files through libsndfile: a reader, and a writer that only ever
// replaces its destination whole.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sample_writer.h"

namespace quenzel::cli {

enum class RequestedFormat { Float, Pcm16, Pcm24 };

class SoundReader {
public:
    // Throws a file error when `path` cannot be opened or read as sound.
    explicit SoundReader(const std::string& path);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    const SF_INFO& info() const { return info_; }
    // Reads up to `frames` frames of interleaved floats; 0 at the end.
    int64_t Read(float* samples, int64_t frames);
    // The file's text tags (title, artist …), to carry over to the output.
    std::vector<std::pair<int, std::string>> Tags() const;

private:
    std::string path_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
};

// Writes to a temporary file beside the destination and renames it over the
// destination in Commit(). Destroyed without a commit, it removes the
// temporary file, so a failure leaves the destination as it was.
class SoundWriter {
public:
    SoundWriter(const std::string& path, int format, int channels, int sampleRate);
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    void SetTags(const std::vector<std::pair<int, std::string>>& tags);
    void Write(const float* samples, int64_t frames);
    void Commit();
    // Samples that did not fit the output's format (integer or bounded).
    int64_t clipped() const { return encoder_.clipped(); }

private:
    void Discard() noexcept;

    std::string path_;
    std::string temporary_;
    int channels_;
    SampleEncoder encoder_;
    SNDFILE* file_ = nullptr;
};

// The format of the output: the container OUT's extension names (the input's
// when the extension names none or the same), the sample format requested or
// else the input's. Throws a file error when the container cannot hold it.
int OutputFormat(int inputFormat, const std::string& outputPath,
                 std::optional<RequestedFormat> requested, int channels);

// "WAV (Microsoft), 16 bit PCM" and the like.
std::string DescribeFormat(int format);

// Whether two paths name one existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace quenzel::cli

namespace quenzel::cli {

// Writes `content` to a temporary file beside `path`, then renames it over
// `path`. Throws a file error, leaving `path` as it was, on any failure.
void WriteTextFile(const std::string& path, const std::string& content);

}  // namespace quenzel::cli
