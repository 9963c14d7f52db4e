// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "sound/raw_layout.h"

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "support/errors.h"
#include "support/quantity_text.h"

namespace quenzel::cli {

namespace {

// Turns the text given to --raw into the SF_INFO that libsndfile needs to read input without a
// header. ParseRawLayout splits the text, checks rate, channels and format in that order, and
// stops at the first bad field with an error built by Bad.
const std::map<std::string, int>& Subtypes() {
    static const std::map<std::string, int> names = {
        {"pcm8", SF_FORMAT_PCM_S8},   {"u8", SF_FORMAT_PCM_U8},    {"pcm16", SF_FORMAT_PCM_16},
        {"pcm24", SF_FORMAT_PCM_24},  {"pcm32", SF_FORMAT_PCM_32}, {"float", SF_FORMAT_FLOAT},
        {"double", SF_FORMAT_DOUBLE}, {"ulaw", SF_FORMAT_ULAW},    {"alaw", SF_FORMAT_ALAW}};
    return names;
}

// Returns the error instead of throwing it, so that the throw stays visible at each call.
Failure Bad(const std::string& text, const std::string& why) {
    return UsageError("--raw " + text + ": " + why +
                      " (write RATE,CHANNELS,FORMAT, e.g. 48k,2,pcm16)");
}

}  // namespace

std::string RawFormatNames() {
    std::string list;
    for (const auto& [name, subtype] : Subtypes()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

SF_INFO ParseRawLayout(const std::string& text) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    // getline yields no field after a final comma: "48k,2," counts as two fields. An empty field
    // in the middle is kept and counted.
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (fields.size() != 3)
        throw Bad(text, "three fields are needed, there are " + std::to_string(fields.size()));

    SF_INFO info{};
    const auto rate = ParseFrequency(fields[0]);
    // Written as !(rate >= 1.0) so that a NaN is refused too. The upper limit of 1e9 keeps the
    // cast to int in range.
    if (!rate || !(*rate >= 1.0) || *rate > 1e9 || std::floor(*rate) != *rate)
        throw Bad(text, "'" + fields[0] + "' is not a sample rate in whole Hz");
    info.samplerate = static_cast<int>(*rate);
    const auto channels = ParseCount(fields[1]);
    if (!channels || *channels < 1 || *channels > 1024)
        throw Bad(text, "'" + fields[1] + "' is not a channel count from 1 to 1024");
    info.channels = static_cast<int>(*channels);

    // The byte order: little-endian unless the name ends in "be".
    std::string name = fields[2];
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int endian = SF_ENDIAN_LITTLE;
    if (name.size() > 2 && (name.ends_with("le") || name.ends_with("be"))) {
        endian = name.ends_with("be") ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE;
        name.resize(name.size() - 2);
    }
    const auto it = Subtypes().find(name);
    if (it == Subtypes().end())
        throw Bad(text, "unknown format '" + fields[2] + "' (known: " + RawFormatNames() +
                            ", with le or be after the name for the byte order)");
    info.format = SF_FORMAT_RAW | it->second | endian;
    // The check reads the rate and channel count as well as the format, so it has to come after
    // all three are set.
    if (!sf_format_check(&info)) throw Bad(text, "libsndfile cannot read this layout");
    return info;
}

}  // namespace quenzel::cli
