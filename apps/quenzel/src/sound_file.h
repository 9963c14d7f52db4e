// Sound files through libsndfile: a reader (a path, or "-" for standard
// input) and a writer that puts its file in place through an OutputFile.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "output_file.h"
#include "sample_writer.h"

namespace quenzel::cli {

class SoundReader {
public:
    // Throws a file error when `path` cannot be opened or read as sound.
    explicit SoundReader(const std::string& path);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    const SF_INFO& info() const { return info_; }
    // "standard input" for "-", else the path.
    const std::string& name() const { return name_; }
    // Reads up to `frames` frames of interleaved floats; 0 at the end. A read
    // error ends the file early, as a truncation does.
    int64_t Read(float* samples, int64_t frames);
    // Frames the header promises and frames read, once they differ: a
    // truncated or damaged file. Empty while they agree.
    std::optional<std::string> Shortfall() const;
    // The file's text tags (title, artist …), to carry over to the output.
    std::vector<std::pair<int, std::string>> Tags() const;
    // The speaker of each channel, when the file names them.
    std::vector<int> ChannelMap() const;

private:
    sf_count_t ReadFrames(float* samples, int64_t frames);

    std::string name_;
    SF_INFO info_{};
    bool shortSamples_ = false;
    std::vector<short> shorts_;
    SNDFILE* file_ = nullptr;
    int spool_ = -1;
    int64_t promised_ = 0;
    int64_t read_ = 0;
    std::string readError_;
};

// Writes a sound file through an OutputFile; Commit() puts it in place.
// Destroyed without a commit, it leaves the destination as it was.
class SoundWriter {
public:
    SoundWriter(const std::string& path, bool force, int format, int channels, int sampleRate,
                bool dither);
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    void SetTags(const std::vector<std::pair<int, std::string>>& tags);
    void SetChannelMap(const std::vector<int>& map);
    void Write(const float* samples, int64_t frames);
    void Commit();
    const OutputFile& file() const { return out_; }
    const SampleEncoder& encoder() const { return encoder_; }

private:
    OutputFile out_;
    int format_;
    int channels_;
    SampleEncoder encoder_;
    SNDFILE* file_ = nullptr;
};

// Whether two paths name one existing file (same device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace quenzel::cli
