// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What --raw says of headerless input, as sox's -t raw -r -c -e -b do:
// RATE,CHANNELS,FORMAT, for example 48k,2,pcm16 or 44100,1,floatbe.
#pragma once

#include <sndfile.h>

#include <string>

namespace quenzel::cli {

// The layout for libsndfile; throws a usage error naming what is wrong.
SF_INFO ParseRawLayout(const std::string& text);

// The sample formats --raw takes, comma-separated.
std::string RawFormatNames();

}  // namespace quenzel::cli
