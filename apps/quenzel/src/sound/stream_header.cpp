// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/stream_header.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <map>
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

// Bits per sample and whether they are IEEE float, for what WAV holds as
// plain samples.
struct WavSample {
    int bits;
    bool isFloat;
};

std::optional<WavSample> WavSampleOf(int subtype) {
    switch (subtype) {
    case SF_FORMAT_PCM_U8: return WavSample{8, false};
    case SF_FORMAT_PCM_16: return WavSample{16, false};
    case SF_FORMAT_PCM_24: return WavSample{24, false};
    case SF_FORMAT_PCM_32: return WavSample{32, false};
    case SF_FORMAT_FLOAT: return WavSample{32, true};
    case SF_FORMAT_DOUBLE: return WavSample{64, true};
    default: return std::nullopt;
    }
}

// WAVE_FORMAT_EXTENSIBLE's speaker bits, as libsndfile maps its channels.
uint32_t ChannelMask(const std::vector<int>& map, int channels) {
    static const std::map<int, uint32_t> bits = {
        {SF_CHANNEL_MAP_MONO, 0x4},
        {SF_CHANNEL_MAP_LEFT, 0x1},
        {SF_CHANNEL_MAP_FRONT_LEFT, 0x1},
        {SF_CHANNEL_MAP_RIGHT, 0x2},
        {SF_CHANNEL_MAP_FRONT_RIGHT, 0x2},
        {SF_CHANNEL_MAP_CENTER, 0x4},
        {SF_CHANNEL_MAP_FRONT_CENTER, 0x4},
        {SF_CHANNEL_MAP_LFE, 0x8},
        {SF_CHANNEL_MAP_REAR_LEFT, 0x10},
        {SF_CHANNEL_MAP_REAR_RIGHT, 0x20},
        {SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER, 0x40},
        {SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER, 0x80},
        {SF_CHANNEL_MAP_REAR_CENTER, 0x100},
        {SF_CHANNEL_MAP_SIDE_LEFT, 0x200},
        {SF_CHANNEL_MAP_SIDE_RIGHT, 0x400},
        {SF_CHANNEL_MAP_TOP_CENTER, 0x800},
        {SF_CHANNEL_MAP_TOP_FRONT_LEFT, 0x1000},
        {SF_CHANNEL_MAP_TOP_FRONT_CENTER, 0x2000},
        {SF_CHANNEL_MAP_TOP_FRONT_RIGHT, 0x4000},
        {SF_CHANNEL_MAP_TOP_REAR_LEFT, 0x8000},
        {SF_CHANNEL_MAP_TOP_REAR_CENTER, 0x10000},
        {SF_CHANNEL_MAP_TOP_REAR_RIGHT, 0x20000},
    };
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
        const auto it = bits.find(speaker);
        if (it == bits.end() || (mask & it->second) != 0) return 0;
        mask |= it->second;
    }
    return mask;
}

// LIST/INFO, before the data, since nothing can follow a stream's data.
std::string InfoChunk(const std::vector<std::pair<int, std::string>>& tags) {
    static const std::map<int, const char*> ids = {
        {SF_STR_TITLE, "INAM"},  {SF_STR_COPYRIGHT, "ICOP"},   {SF_STR_SOFTWARE, "ISFT"},
        {SF_STR_ARTIST, "IART"}, {SF_STR_COMMENT, "ICMT"},     {SF_STR_DATE, "ICRD"},
        {SF_STR_ALBUM, "IPRD"},  {SF_STR_TRACKNUMBER, "ITRK"}, {SF_STR_GENRE, "IGNR"},
    };
    std::string body = "INFO";
    for (const auto& [kind, text] : tags) {
        const auto it = ids.find(kind);
        if (it == ids.end()) continue;
        body += it->second;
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
    const auto sample = WavSampleOf(l.format & SF_FORMAT_SUBMASK);
    if (!sample) return std::nullopt;
    const uint32_t blockAlign = static_cast<uint32_t>(l.channels * sample->bits / 8);
    const uint32_t tag = sample->isFloat ? 3 : 1;
    std::string fmt;
    Le16(fmt, extensible ? 0xFFFE : tag);
    Le16(fmt, static_cast<uint32_t>(l.channels));
    Le32(fmt, static_cast<uint32_t>(l.sampleRate));
    Le32(fmt, static_cast<uint32_t>(l.sampleRate) * blockAlign);
    Le16(fmt, blockAlign);
    Le16(fmt, static_cast<uint32_t>(sample->bits));
    if (extensible) {
        Le16(fmt, 22);
        Le16(fmt, static_cast<uint32_t>(sample->bits));
        Le32(fmt, ChannelMask(l.channelMap, l.channels));
        // The subformat GUID: the format tag, then the fixed tail.
        Le32(fmt, tag);
        fmt += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
        // Float: two bytes of padding after the extension, which sox looks for.
        if (sample->isFloat) Le16(fmt, 0);
    } else if (sample->isFloat) {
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

std::optional<std::string> AuHeader(const StreamLayout& l) {
    static const std::map<int, uint32_t> encodings = {
        {SF_FORMAT_ULAW, 1},   {SF_FORMAT_PCM_S8, 2}, {SF_FORMAT_PCM_16, 3}, {SF_FORMAT_PCM_24, 4},
        {SF_FORMAT_PCM_32, 5}, {SF_FORMAT_FLOAT, 6},  {SF_FORMAT_DOUBLE, 7}, {SF_FORMAT_ALAW, 27},
    };
    const auto it = encodings.find(l.format & SF_FORMAT_SUBMASK);
    if (it == encodings.end()) return std::nullopt;
    std::string header = ".snd";
    Be32(header, 28);  // the data's offset: the header and four bytes of notes
    Be32(header, Unknown);
    Be32(header, it->second);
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

std::optional<StreamInput> ReadWav(int fd, std::string& consumed) {
    StreamInput in{};
    bool haveFormat = false;
    bool extensible = false;
    std::string fmt;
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
            fmt = body;
            haveFormat = true;
            uint32_t tag = GetLe16(fmt, 0);
            extensible = tag == 0xFFFE && size >= 40;
            if (extensible) tag = GetLe16(fmt, 24);
            const uint32_t bits = GetLe16(fmt, 14);
            in.layout.channels = static_cast<int>(GetLe16(fmt, 2));
            in.layout.sampleRate = static_cast<int>(GetLe32(fmt, 4));
            int subtype = 0;
            if (tag == 1 && bits == 8) subtype = SF_FORMAT_PCM_U8;
            if (tag == 1 && bits == 16) subtype = SF_FORMAT_PCM_16;
            if (tag == 1 && bits == 24) subtype = SF_FORMAT_PCM_24;
            if (tag == 1 && bits == 32) subtype = SF_FORMAT_PCM_32;
            if (tag == 3 && bits == 32) subtype = SF_FORMAT_FLOAT;
            if (tag == 3 && bits == 64) subtype = SF_FORMAT_DOUBLE;
            if (tag == 6 && bits == 8) subtype = SF_FORMAT_ALAW;
            if (tag == 7 && bits == 8) subtype = SF_FORMAT_ULAW;
            if (subtype == 0 || in.layout.channels < 1 ||
                GetLe16(fmt, 12) != static_cast<uint32_t>(in.layout.channels) * bits / 8)
                return std::nullopt;
            in.layout.format = (extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | subtype;
            in.rawFormat = StreamSampleFormat(in.layout.format);
            if (extensible) {
                const uint32_t mask = GetLe32(fmt, 20);
                static const int speakers[] = {SF_CHANNEL_MAP_FRONT_LEFT,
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
                for (int bit = 0; bit < 18; ++bit)
                    if ((mask >> bit) & 1) in.layout.channelMap.push_back(speakers[bit]);
                if (static_cast<int>(in.layout.channelMap.size()) != in.layout.channels)
                    in.layout.channelMap.clear();
            }
        } else if (chunk.compare(0, 4, "LIST") == 0 && body.compare(0, 4, "INFO") == 0) {
            static const std::map<std::string, int> kinds = {
                {"INAM", SF_STR_TITLE},  {"ICOP", SF_STR_COPYRIGHT},   {"ISFT", SF_STR_SOFTWARE},
                {"IART", SF_STR_ARTIST}, {"ICMT", SF_STR_COMMENT},     {"ICRD", SF_STR_DATE},
                {"IPRD", SF_STR_ALBUM},  {"ITRK", SF_STR_TRACKNUMBER}, {"IGNR", SF_STR_GENRE}};
            for (std::size_t at = 4; at + 8 <= body.size();) {
                const uint32_t length = GetLe32(body, at + 4);
                if (at + 8 + length > body.size()) break;
                const auto kind = kinds.find(body.substr(at, 4));
                std::string text = body.substr(at + 8, length);
                text.resize(std::strlen(text.c_str()));
                if (kind != kinds.end() && !text.empty())
                    in.layout.tags.emplace_back(kind->second, text);
                at += 8 + length + (length & 1);
            }
        } else if (chunk.compare(0, 4, "fact") != 0 && chunk.compare(0, 4, "JUNK") != 0 &&
                   chunk.compare(0, 4, "junk") != 0 && chunk.compare(0, 4, "PEAK") != 0) {
            std::string id = chunk.substr(0, 4);
            while (!id.empty() && id.back() == ' ') id.pop_back();
            in.skipped.push_back(id);
        }
    }
    return std::nullopt;
}

std::optional<StreamInput> ReadAu(int fd, std::string& consumed) {
    const std::string header = consumed + Take(fd, 24 - consumed.size(), consumed);
    static const std::map<uint32_t, int> subtypes = {
        {1, SF_FORMAT_ULAW},   {2, SF_FORMAT_PCM_S8}, {3, SF_FORMAT_PCM_16}, {4, SF_FORMAT_PCM_24},
        {5, SF_FORMAT_PCM_32}, {6, SF_FORMAT_FLOAT},  {7, SF_FORMAT_DOUBLE}, {27, SF_FORMAT_ALAW}};
    const uint32_t offset = GetBe32(header, 4);
    const uint32_t size = GetBe32(header, 8);
    const auto subtype = subtypes.find(GetBe32(header, 12));
    StreamInput in{};
    in.layout.sampleRate = static_cast<int>(GetBe32(header, 16));
    in.layout.channels = static_cast<int>(GetBe32(header, 20));
    if (subtype == subtypes.end() || offset < 24 || offset > LargestHeader ||
        in.layout.channels < 1)
        return std::nullopt;
    Take(fd, offset - 24, consumed);
    in.layout.format = SF_FORMAT_AU | subtype->second;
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
