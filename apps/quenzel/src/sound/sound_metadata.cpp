// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/sound_metadata.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

namespace quenzel::cli {

namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters. Widening to uint32_t
// before the shift keeps a top byte of 0x80 or more out of int's sign bit. Four readable bytes are
// required.
uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t Be24(const unsigned char* p) {
    // FLAC stores its block sizes this way: the bytes 00 01 02 give 258.
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[2]};
}

// pread takes an absolute offset and leaves the descriptor's own position alone, so libsndfile's
// reading is not disturbed. The result is shorter than `size` near the end of the file and empty
// on an error; callers check its length before they parse.
std::string Bytes(int fd, off_t at, std::size_t size) {
    std::string data(size, '\0');
    const ssize_t n = ::pread(fd, data.data(), size, at);
    data.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return data;
}

std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

// RIFF chunks libsndfile reads into something it writes again, or that only
// frame the samples.
const std::set<std::string>& CarriedChunks() {
    // Ids are compared with their padding spaces, as in "cue ". LIST is absent because
    // ForeignChunks decides it by its list type.
    static const std::set<std::string> ids = {"fmt ", "data", "fact", "bext", "cart",
                                              "cue ", "smpl", "PEAK", "JUNK", "junk",
                                              "pad ", "PAD ", "ds64", "FLLR"};
    return ids;
}

// The RIFF chunks of a WAV or RF64 file that will not reach OUT.
std::vector<std::string> ForeignChunks(int fd) {
    std::vector<std::string> foreign;
    const std::string head = Bytes(fd, 0, 12);
    if (head.size() < 12 || (head.compare(0, 4, "RIFF") != 0 && head.compare(0, 4, "RF64") != 0) ||
        head.compare(8, 4, "WAVE") != 0)
        return foreign;
    off_t at = 12;
    // The cap bounds the walk through a damaged file, where chunks of size 0 could otherwise go on
    // for very long.
    for (int chunks = 0; chunks < 1000; ++chunks) {
        // Twelve bytes take in the type that follows a LIST header. Eight are enough for any other
        // chunk, so a short one at the end of the file still counts.
        const std::string header = Bytes(fd, at, 12);
        if (header.size() < 8) break;
        const std::string id = header.substr(0, 4);
        // Held in 64 bits so that adding the header and the padding below cannot wrap a size near
        // 4 GiB.
        uint64_t size = Le32(reinterpret_cast<const unsigned char*>(header.data() + 4));
        if (id == "data" && size == 0xFFFFFFFFu)
            break;  // RF64: the size is in ds64; nothing follows we know of
        const bool printable =
            std::all_of(id.begin(), id.end(), [](char c) { return c >= 32 && c < 127; });
        // An unprintable id means the walk no longer stands on a chunk header; what was found up
        // to here is still reported.
        if (!printable) break;
        // LIST/INFO becomes the tags; other lists (labels, notes) do not.
        const bool info = id == "LIST" && header.size() == 12 && header.compare(8, 4, "INFO") == 0;
        if (!info && CarriedChunks().count(id) == 0) {
            const std::string name =
                id == "LIST" && header.size() == 12 ? "LIST/" + header.substr(8, 4) : id;
            std::string trimmed = name;
            while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
            // A chunk that occurs several times is named once, in the order of first appearance.
            if (std::find(foreign.begin(), foreign.end(), trimmed) == foreign.end())
                foreign.push_back(trimmed);
        }
        // RIFF pads chunks to an even length: one of 5 bytes at offset 12 takes 8 + 5 + 1, so the
        // next starts at 26.
        at += static_cast<off_t>(8 + size + (size & 1));
    }
    return foreign;
}

// The Vorbis comments libsndfile maps to its tags.
bool MappedComment(std::string field) {
    static const std::set<std::string> mapped = {"TITLE",       "COPYRIGHT", "SOFTWARE", "ARTIST",
                                                 "COMMENT",     "DATE",      "ALBUM",    "LICENSE",
                                                 "TRACKNUMBER", "GENRE"};
    // Field names ignore case, so "Title" matches. The cast matters because toupper is undefined
    // for a negative char, which UTF-8 bytes can be.
    for (char& c : field) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return mapped.count(field) != 0;
}

// The field names of a Vorbis comment block (vendor, count, "NAME=value"...).
std::vector<std::string> CommentFields(const std::string& block) {
    std::vector<std::string> fields;
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    // The empty text that ReadMetadata passes for formats without Vorbis comments ends here, with
    // no fields.
    if (block.size() < 8) return fields;
    // Lengths are little-endian and come before their text. A vendor string of 10 bytes puts the
    // count at offset 14 and the first comment's length at 18.
    std::size_t at = 4 + Le32(p);
    if (at + 4 > block.size()) return fields;
    const uint32_t count = Le32(p + at);
    at += 4;
    // The count alone does not end the loop: a block cut short yields the fields that are
    // complete.
    for (uint32_t i = 0; i < count && at + 4 <= block.size(); ++i) {
        const uint32_t length = Le32(p + at);
        at += 4;
        if (at + length > block.size()) break;
        const std::string comment = block.substr(at, length);
        // Without a '=', find gives npos and the whole comment is taken as the name.
        fields.push_back(comment.substr(0, comment.find('=')));
        at += length;
    }
    return fields;
}

// FLAC: its VORBIS_COMMENT block, and whether it has a PICTURE.
std::string FlacComments(int fd, bool& picture) {
    const std::string magic = Bytes(fd, 0, 4);
    // The marker must be the file's first four bytes; with anything ahead of it no comments are
    // reported. `picture` is only ever set to true, so the caller has to start it at false.
    if (magic != "fLaC") return "";
    std::string comments;
    off_t at = 4;
    for (int blocks = 0; blocks < 128; ++blocks) {
        const std::string header = Bytes(fd, at, 4);
        if (header.size() < 4) break;
        const auto* h = reinterpret_cast<const unsigned char*>(header.data());
        const uint32_t size = Be24(h + 1);
        // The first byte holds the last-block flag in its top bit and the type below it. A header
        // of 84 00 00 28 is the last block, of type 4, with 40 bytes after it. The flag is tested
        // after the block is handled, so the last one counts as well.
        const int type = h[0] & 0x7F;
        if (type == 4) comments = Bytes(fd, at + 4, size);
        if (type == 6) picture = true;
        at += 4 + static_cast<off_t>(size);
        if ((h[0] & 0x80) != 0) break;
    }
    return comments;
}

// Ogg: the second packet of the first stream (Vorbis "\x03vorbis", Opus
// "OpusTags"), gathered from the first pages.
std::string OggComments(int fd) {
    // The comments are sought in the first 256 KiB only; a segment that runs past this gives no
    // comments at all.
    const std::string data = Bytes(fd, 0, std::size_t{1} << 18);
    std::string packet;
    int packets = 0;
    for (std::size_t at = 0; at + 27 <= data.size() && packets < 2;) {
        if (data.compare(at, 4, "OggS") != 0) break;
        const auto segments = static_cast<unsigned char>(data[at + 26]);
        // A page is a 27-byte header, a table with one length per segment, then the segments
        // themselves.
        std::size_t body = at + 27 + segments;
        for (std::size_t s = 0; s < segments && packets < 2; ++s) {
            const auto lace = static_cast<unsigned char>(data[at + 27 + s]);
            if (body + lace > data.size()) return "";
            if (packets == 1) packet.append(data, body, lace);
            body += lace;
            // A segment of 255 bytes says that the packet goes on, even into the next page; a
            // shorter one ends it. A packet of 600 bytes has the lengths 255, 255 and 90, and one
            // of 510 needs a closing 0.
            if (lace < 255) ++packets;
        }
        std::size_t next = at + 27 + segments;
        for (std::size_t s = 0; s < segments; ++s)
            next += static_cast<unsigned char>(data[at + 27 + s]);
        at = next;
    }
    // With the codec's marker cut off, the rest has the same layout as FLAC's block, so
    // CommentFields reads both.
    if (packet.compare(0, 7, "\x03vorbis") == 0) return packet.substr(7);
    if (packet.compare(0, 8, "OpusTags") == 0) return packet.substr(8);
    return "";
}

}  // namespace

SoundMetadata ReadMetadata(SNDFILE* file, int format, int fd) {
    SoundMetadata m;
    auto broadcast = std::make_unique<BroadcastInfo>();
    // A pointer is set only when libsndfile has the item; null means the file had none, and
    // WriteMetadata passes over it.
    if (sf_command(file, SFC_GET_BROADCAST_INFO, broadcast.get(), sizeof *broadcast) == SF_TRUE)
        m.broadcast = std::move(broadcast);
    auto cart = std::make_unique<CartInfo>();
    if (sf_command(file, SFC_GET_CART_INFO, cart.get(), sizeof *cart) == SF_TRUE)
        m.cart = std::move(cart);
    auto instrument = std::make_unique<SF_INSTRUMENT>();
    if (sf_command(file, SFC_GET_INSTRUMENT, instrument.get(), sizeof *instrument) == SF_TRUE)
        m.instrument = std::move(instrument);
    auto cues = std::make_unique<SF_CUES>();
    if (sf_command(file, SFC_GET_CUE, cues.get(), sizeof *cues) == SF_TRUE && cues->cue_count > 0)
        m.cues = std::move(cues);
    // Everything below parses the file's own bytes, which takes a descriptor; without one only
    // libsndfile's items are returned.
    if (fd < 0) return m;

    const int major = format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64) {
        const std::vector<std::string> chunks = ForeignChunks(fd);
        if (!chunks.empty())
            m.uncarried.push_back("chunk" + std::string(chunks.size() == 1 ? " " : "s ") +
                                  Join(chunks) + ", which libsndfile cannot carry");
    }
    bool picture = false;
    const std::string comments = major == SF_FORMAT_FLAC  ? FlacComments(fd, picture)
                                 : major == SF_FORMAT_OGG ? OggComments(fd)
                                                          : "";
    std::vector<std::string> unmapped;
    for (const std::string& field : CommentFields(comments))
        if (!MappedComment(field) &&
            std::find(unmapped.begin(), unmapped.end(), field) == unmapped.end())
            unmapped.push_back(field);
    if (!unmapped.empty())
        m.uncarried.push_back(
            "Vorbis comment" + std::string(unmapped.size() == 1 ? " " : "s ") + Join(unmapped) +
            "; libsndfile keeps only title, artist, album, date, genre, tracknumber, "
            "comment, copyright, license and software");
    if (picture) m.uncarried.push_back("picture, which libsndfile cannot carry");
    return m;
}

// libsndfile takes an instrument and cues from any writer but writes them
// only into these (its AIFF writer leaves out INST and MARK).
bool WritesLoopsAndCues(int major) {
    // RF64 is not among them, so a WAV written as RF64 has its instrument and cues reported as
    // dropped.
    return major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
}

std::vector<std::string> WriteMetadata(SNDFILE* file, int format, const SoundMetadata& m) {
    std::vector<std::string> dropped;
    const bool loops = WritesLoopsAndCues(format & SF_FORMAT_TYPEMASK);
    if (m.broadcast &&
        sf_command(file, SFC_SET_BROADCAST_INFO, m.broadcast.get(), sizeof *m.broadcast) != SF_TRUE)
        dropped.push_back("broadcast (bext) chunk");
    if (m.cart && sf_command(file, SFC_SET_CART_INFO, m.cart.get(), sizeof *m.cart) != SF_TRUE)
        dropped.push_back("cart chunk");
    // `loops` is tested first: asking libsndfile would not reveal the loss, since it accepts the
    // instrument for a format that leaves it out. Cues are handled alike below.
    if (m.instrument && (!loops || sf_command(file, SFC_SET_INSTRUMENT, m.instrument.get(),
                                              sizeof *m.instrument) != SF_TRUE))
        dropped.push_back("instrument (loops, root note)");
    if (m.cues &&
        (!loops || sf_command(file, SFC_SET_CUE, m.cues.get(), sizeof *m.cues) != SF_TRUE))
        dropped.push_back("cue points");
    return dropped;
}

std::vector<std::string> WriteTags(SNDFILE* file,
                                   const std::vector<std::pair<int, std::string>>& tags) {
    static const std::map<int, const char*> names = {{SF_STR_TITLE, "title"},
                                                     {SF_STR_COPYRIGHT, "copyright"},
                                                     {SF_STR_SOFTWARE, "software"},
                                                     {SF_STR_ARTIST, "artist"},
                                                     {SF_STR_COMMENT, "comment"},
                                                     {SF_STR_DATE, "date"},
                                                     {SF_STR_ALBUM, "album"},
                                                     {SF_STR_LICENSE, "license"},
                                                     {SF_STR_TRACKNUMBER, "tracknumber"},
                                                     {SF_STR_GENRE, "genre"}};
    std::vector<std::string> refused;
    for (const auto& [kind, text] : tags) {
        // sf_set_string returns 0 on success, the reverse of the SF_TRUE tested in WriteMetadata.
        // One refused tag does not stop the others.
        if (sf_set_string(file, kind, text.c_str()) == 0) continue;
        const auto it = names.find(kind);
        // A kind missing from the table is still reported, by its number.
        refused.push_back(it != names.end() ? it->second : "tag " + std::to_string(kind));
    }
    return refused;
}

}  // namespace quenzel::cli
