// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/stream_header.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "sound/sound_io.h"

namespace quenzel::cli {

namespace {

// AU's "unknown" size; WAV has none, and sox's (0x7FFFF000 for the data,
// RIFF's to match) is the one sox, libsndfile and ffmpeg all read to the end
// without a complaint.
constexpr uint32_t Unknown = 0xFFFFFFFFu;
constexpr uint32_t WavUnknownData = 0x7FFFF000u;

void Le16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Le32(std::string& out, uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

void Be32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The samples a WAV format tag and bit depth stand for, read and written.
struct WavCoding {
    int subtype;
    uint32_t tag;  // 1 PCM, 3 IEEE float, 6 A-law, 7 µ-law
    uint32_t bits;
};
constexpr WavCoding WavCodings[] = {
    {SF_FORMAT_PCM_U8, 1, 8},  {SF_FORMAT_PCM_16, 1, 16}, {SF_FORMAT_PCM_24, 1, 24},
    {SF_FORMAT_PCM_32, 1, 32}, {SF_FORMAT_FLOAT, 3, 32},  {SF_FORMAT_DOUBLE, 3, 64},
    {SF_FORMAT_ALAW, 6, 8},    {SF_FORMAT_ULAW, 7, 8},
};

// What a stream's WAV header is written for: plain PCM and float samples.
// The companded codings need a fact chunk and are written through a file.
std::optional<WavCoding> WritableWavCoding(int subtype) {
    for (const WavCoding& c : WavCodings)
        if (c.subtype == subtype && (c.tag == 1 || c.tag == 3)) return c;
    return std::nullopt;
}

// WAVE_FORMAT_EXTENSIBLE's speakers, bit 0 first, as libsndfile names them.
constexpr int WavSpeakers[] = {SF_CHANNEL_MAP_FRONT_LEFT,
                               SF_CHANNEL_MAP_FRONT_RIGHT,
                               SF_CHANNEL_MAP_FRONT_CENTER,
                               SF_CHANNEL_MAP_LFE,
                               SF_CHANNEL_MAP_REAR_LEFT,
                               SF_CHANNEL_MAP_REAR_RIGHT,
                               SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER,
                               SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER,
                               SF_CHANNEL_MAP_REAR_CENTER,
                               SF_CHANNEL_MAP_SIDE_LEFT,
                               SF_CHANNEL_MAP_SIDE_RIGHT,
                               SF_CHANNEL_MAP_TOP_CENTER,
                               SF_CHANNEL_MAP_TOP_FRONT_LEFT,
                               SF_CHANNEL_MAP_TOP_FRONT_CENTER,
                               SF_CHANNEL_MAP_TOP_FRONT_RIGHT,
                               SF_CHANNEL_MAP_TOP_REAR_LEFT,
                               SF_CHANNEL_MAP_TOP_REAR_CENTER,
                               SF_CHANNEL_MAP_TOP_REAR_RIGHT};

// The speaker bit of one of libsndfile's channels; 0 for one WAV has none for.
uint32_t SpeakerBit(int speaker) {
    // libsndfile's other names for the front three.
    if (speaker == SF_CHANNEL_MAP_LEFT) speaker = SF_CHANNEL_MAP_FRONT_LEFT;
    if (speaker == SF_CHANNEL_MAP_RIGHT) speaker = SF_CHANNEL_MAP_FRONT_RIGHT;
    if (speaker == SF_CHANNEL_MAP_MONO || speaker == SF_CHANNEL_MAP_CENTER)
        speaker = SF_CHANNEL_MAP_FRONT_CENTER;
    for (std::size_t bit = 0; bit < std::size(WavSpeakers); ++bit)
        if (WavSpeakers[bit] == speaker) return uint32_t{1} << bit;
    return 0;
}

// The speaker bits of a stream's channels, as libsndfile maps them.
uint32_t ChannelMask(const std::vector<int>& map, int channels) {
    if (static_cast<int>(map.size()) != channels) {
        switch (channels) {
        case 1: return 0x4;
        case 2: return 0x3;
        case 4: return 0x33;
        case 6: return 0x3F;
        default: return 0;
        }
    }
    uint32_t mask = 0;
    for (const int speaker : map) {
        const uint32_t bit = SpeakerBit(speaker);
        if (bit == 0 || (mask & bit) != 0) return 0;
        mask |= bit;
    }
    return mask;
}

// The LIST/INFO entries carried, by libsndfile's string kind.
struct InfoId {
    int kind;  // SF_STR_*
    const char* id;
};
constexpr InfoId InfoIds[] = {
    {SF_STR_TITLE, "INAM"},  {SF_STR_COPYRIGHT, "ICOP"},   {SF_STR_SOFTWARE, "ISFT"},
    {SF_STR_ARTIST, "IART"}, {SF_STR_COMMENT, "ICMT"},     {SF_STR_DATE, "ICRD"},
    {SF_STR_ALBUM, "IPRD"},  {SF_STR_TRACKNUMBER, "ITRK"}, {SF_STR_GENRE, "IGNR"},
};

const char* InfoIdOf(int kind) {
    for (const InfoId& i : InfoIds)
        if (i.kind == kind) return i.id;
    return nullptr;
}

// LIST/INFO, before the data, since nothing can follow a stream's data.
std::string InfoChunk(const std::vector<std::pair<int, std::string>>& tags) {
    std::string body = "INFO";
    for (const auto& [kind, text] : tags) {
        const char* const id = InfoIdOf(kind);
        if (id == nullptr) continue;
        body += id;
        Le32(body, static_cast<uint32_t>(text.size() + 1));
        body += text;
        body += '\0';
        if ((text.size() + 1) % 2 != 0) body += '\0';
    }
    if (body.size() == 4) return "";
    std::string chunk = "LIST";
    Le32(chunk, static_cast<uint32_t>(body.size()));
    return chunk + body;
}

std::optional<std::string> WavHeader(const StreamLayout& l, bool extensible) {
    const auto sample = WritableWavCoding(l.format & SF_FORMAT_SUBMASK);
    if (!sample) return std::nullopt;
    const uint32_t blockAlign = static_cast<uint32_t>(l.channels) * sample->bits / 8;
    const uint32_t tag = sample->tag;
    std::string fmt;
    Le16(fmt, extensible ? 0xFFFE : tag);
    Le16(fmt, static_cast<uint32_t>(l.channels));
    Le32(fmt, static_cast<uint32_t>(l.sampleRate));
    Le32(fmt, static_cast<uint32_t>(l.sampleRate) * blockAlign);
    Le16(fmt, blockAlign);
    Le16(fmt, sample->bits);
    if (extensible) {
        Le16(fmt, 22);
        Le16(fmt, sample->bits);
        Le32(fmt, ChannelMask(l.channelMap, l.channels));
        // The subformat GUID: the format tag, then the fixed tail.
        Le32(fmt, tag);
        fmt += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
        // Float: two bytes of padding after the extension, which sox looks for.
        if (tag == 3) Le16(fmt, 0);
    } else if (tag == 3) {
        Le16(fmt, 0);  // cbSize
    }
    std::string body = "WAVEfmt ";
    Le32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += InfoChunk(l.tags);
    body += "data";
    std::string header = "RIFF";
    Le32(header, WavUnknownData + static_cast<uint32_t>(body.size()) + 4);
    Le32(body, WavUnknownData);
    return header + body;
}

// AU's encodings of the samples it holds, read and written.
struct AuEncoding {
    int subtype;
    uint32_t code;
};
constexpr AuEncoding AuEncodings[] = {
    {SF_FORMAT_ULAW, 1},   {SF_FORMAT_PCM_S8, 2}, {SF_FORMAT_PCM_16, 3}, {SF_FORMAT_PCM_24, 4},
    {SF_FORMAT_PCM_32, 5}, {SF_FORMAT_FLOAT, 6},  {SF_FORMAT_DOUBLE, 7}, {SF_FORMAT_ALAW, 27},
};

std::optional<std::string> AuHeader(const StreamLayout& l) {
    const AuEncoding* encoding = nullptr;
    for (const AuEncoding& e : AuEncodings)
        if (e.subtype == (l.format & SF_FORMAT_SUBMASK)) encoding = &e;
    if (encoding == nullptr) return std::nullopt;
    std::string header = ".snd";
    Be32(header, 28);  // the data's offset: the header and four bytes of notes
    Be32(header, Unknown);
    Be32(header, encoding->code);
    Be32(header, static_cast<uint32_t>(l.sampleRate));
    Be32(header, static_cast<uint32_t>(l.channels));
    Be32(header, 0);
    return header;
}

}  // namespace

std::optional<std::string> StreamHeader(const StreamLayout& layout) {
    switch (layout.format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV: return WavHeader(layout, false);
    case SF_FORMAT_WAVEX: return WavHeader(layout, true);
    case SF_FORMAT_AU: return AuHeader(layout);
    case SF_FORMAT_RAW: return std::string();
    default: return std::nullopt;
    }
}

int StreamSampleFormat(int format) {
    const int subtype = format & SF_FORMAT_SUBMASK;
    const bool bytes = subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 ||
                       subtype == SF_FORMAT_ULAW || subtype == SF_FORMAT_ALAW;
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX: return SF_FORMAT_RAW | subtype | (bytes ? 0 : SF_ENDIAN_LITTLE);
    case SF_FORMAT_AU: return SF_FORMAT_RAW | subtype | (bytes ? 0 : SF_ENDIAN_BIG);
    default: return format;
    }
}

namespace {

uint32_t GetLe16(const std::string& b, std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

uint32_t GetLe32(const std::string& b, std::size_t at) {
    return GetLe16(b, at) | GetLe16(b, at + 2) << 16;
}

uint32_t GetBe32(const std::string& b, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// More of the stream, appended to `consumed`; throws at a premature end.
std::string Take(int fd, std::size_t bytes, std::string& consumed) {
    std::string data(bytes, '\0');
    const int64_t got = ReadFully(fd, data.data(), static_cast<int64_t>(bytes));
    if (got < 0) throw std::runtime_error(std::strerror(errno));
    data.resize(static_cast<std::size_t>(got));
    consumed += data;
    if (data.size() < bytes) throw std::runtime_error("the header ends before its samples");
    return data;
}

// The chunks before "data" are small; anything past this is not a header.
constexpr std::size_t LargestHeader = std::size_t{1} << 20;

// The layout a "fmt " chunk of `size` bytes gives; false when it is not one
// read as plain samples (a codec, a block size that does not add up).
bool ReadFormatChunk(const std::string& fmt, uint32_t size, StreamInput& in) {
    uint32_t tag = GetLe16(fmt, 0);
    const bool extensible = tag == 0xFFFE && size >= 40;
    if (extensible) tag = GetLe16(fmt, 24);
    const uint32_t bits = GetLe16(fmt, 14);
    in.layout.channels = static_cast<int>(GetLe16(fmt, 2));
    in.layout.sampleRate = static_cast<int>(GetLe32(fmt, 4));
    int subtype = 0;
    for (const WavCoding& c : WavCodings)
        if (c.tag == tag && c.bits == bits) subtype = c.subtype;
    if (subtype == 0 || in.layout.channels < 1 ||
        GetLe16(fmt, 12) != static_cast<uint32_t>(in.layout.channels) * bits / 8)
        return false;
    in.layout.format = (extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | subtype;
    in.rawFormat = StreamSampleFormat(in.layout.format);
    if (extensible) {
        const uint32_t mask = GetLe32(fmt, 20);
        for (std::size_t bit = 0; bit < std::size(WavSpeakers); ++bit)
            if ((mask >> bit) & 1) in.layout.channelMap.push_back(WavSpeakers[bit]);
        // A mask that does not name every channel maps none.
        if (static_cast<int>(in.layout.channelMap.size()) != in.layout.channels)
            in.layout.channelMap.clear();
    }
    return true;
}

// The tags of a LIST/INFO chunk's body that libsndfile has a kind for.
void ReadInfoTags(const std::string& body, std::vector<std::pair<int, std::string>>& tags) {
    for (std::size_t at = 4; at + 8 <= body.size();) {
        const uint32_t length = GetLe32(body, at + 4);
        if (at + 8 + length > body.size()) break;
        const std::string id = body.substr(at, 4);
        std::string text = body.substr(at + 8, length);
        text.resize(std::strlen(text.c_str()));
        for (const InfoId& i : InfoIds)
            if (id == i.id && !text.empty()) tags.emplace_back(i.kind, text);
        at += 8 + length + (length & 1);
    }
}

// Chunks dropped without a word: what the samples need is in "fmt ", and
// these say nothing more about them.
bool IsIgnoredChunk(const std::string& chunk) {
    for (const char* id : {"fact", "JUNK", "junk", "PEAK"})
        if (chunk.compare(0, 4, id) == 0) return true;
    return false;
}

std::optional<StreamInput> ReadWav(int fd, std::string& consumed) {
    StreamInput in{};
    bool haveFormat = false;
    while (consumed.size() < LargestHeader) {
        const std::string chunk = Take(fd, 8, consumed);
        const uint32_t size = GetLe32(chunk, 4);
        if (chunk.compare(0, 4, "data") == 0) {
            if (!haveFormat) throw std::runtime_error("its data comes before its format");
            if (!IsStreamingWavSize(size)) in.dataBytes = size;
            return in;
        }
        if (size > LargestHeader) return std::nullopt;
        const std::string body = Take(fd, size + (size & 1), consumed);
        if (chunk.compare(0, 4, "fmt ") == 0 && size >= 16) {
            if (!ReadFormatChunk(body, size, in)) return std::nullopt;
            haveFormat = true;
        } else if (chunk.compare(0, 4, "LIST") == 0 && body.compare(0, 4, "INFO") == 0) {
            ReadInfoTags(body, in.layout.tags);
        } else if (!IsIgnoredChunk(chunk)) {
            std::string id = chunk.substr(0, 4);
            while (!id.empty() && id.back() == ' ') id.pop_back();
            in.skipped.push_back(id);
        }
    }
    return std::nullopt;
}

std::optional<StreamInput> ReadAu(int fd, std::string& consumed) {
    const std::string header = consumed + Take(fd, 24 - consumed.size(), consumed);
    const uint32_t offset = GetBe32(header, 4);
    const uint32_t size = GetBe32(header, 8);
    int subtype = 0;
    for (const AuEncoding& e : AuEncodings)
        if (e.code == GetBe32(header, 12)) subtype = e.subtype;
    StreamInput in{};
    in.layout.sampleRate = static_cast<int>(GetBe32(header, 16));
    in.layout.channels = static_cast<int>(GetBe32(header, 20));
    if (subtype == 0 || offset < 24 || offset > LargestHeader || in.layout.channels < 1)
        return std::nullopt;
    Take(fd, offset - 24, consumed);
    in.layout.format = SF_FORMAT_AU | subtype;
    in.rawFormat = StreamSampleFormat(in.layout.format);
    if (size != 0xFFFFFFFFu) in.dataBytes = size;
    return in;
}

}  // namespace

std::optional<StreamInput> ReadStreamHeader(int fd, const std::string& head,
                                            std::string& consumed) {
    consumed = head;
    if (head.size() >= 12 && head.compare(0, 4, "RIFF") == 0 && head.compare(8, 4, "WAVE") == 0)
        return ReadWav(fd, consumed);
    if (head.size() >= 4 && head.compare(0, 4, ".snd") == 0) return ReadAu(fd, consumed);
    return std::nullopt;
}

bool IsStreamingWavSize(uint32_t size) {
    return size == 0 || size == 0xFFFFFFFFu || size == 0x7FFFFFFFu || size == 0x7FFFF000u ||
           size == 0x80000000u;
}

}  // namespace quenzel::cli
