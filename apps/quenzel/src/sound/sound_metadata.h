// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a sound file holds besides its samples and text tags, carried from IN
// to OUT as far as libsndfile and OUT's container can: the broadcast (BWF
// bext) chunk with its time reference, the cart chunk, the instrument
// (loops, root note) and cue points. What cannot be carried is named, never
// dropped silently: those four where OUT's container lacks them, IN's RIFF
// chunks libsndfile does not know, and Vorbis comments (FLAC, Ogg) other
// than the ten it maps to tags.
#pragma once

#include <sndfile.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenzel::cli {

// libsndfile's records, with room for long texts (below the 16 KiB it refuses).
typedef SF_BROADCAST_INFO_VAR(8192) BroadcastInfo;
typedef SF_CART_INFO_VAR(8192) CartInfo;

struct SoundMetadata {
    std::unique_ptr<BroadcastInfo> broadcast;
    std::unique_ptr<CartInfo> cart;
    std::unique_ptr<SF_INSTRUMENT> instrument;
    std::unique_ptr<SF_CUES> cues;
    // Things of IN that libsndfile cannot carry at all, each said in words.
    std::vector<std::string> uncarried;
};

// What `file` holds; `fd` (-1 if none) is read for what libsndfile skips.
SoundMetadata ReadMetadata(SNDFILE* file, int format, int fd);

// Puts `metadata` into `file` before its samples; returns what OUT's
// container could not take, each said in words ("the broadcast (bext) chunk").
std::vector<std::string> WriteMetadata(SNDFILE* file, int format, const SoundMetadata& metadata);

// The tags `file` refused (OUT's container lacks them), by name.
std::vector<std::string> WriteTags(SNDFILE* file,
                                   const std::vector<std::pair<int, std::string>>& tags);

}  // namespace quenzel::cli
