// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/status_message.h"

#include "design/judge.h"

namespace quenzel {

namespace {

// Each text an array of its own, so that the table and the named pointers
// below are constant-initialised: the host library's load code reads them
// before any dynamic initialisation could run. The texts of the host's
// first eight checks are its own and reach hosts unchanged.
constexpr char NoError[] = "No Error";
constexpr char BadFc1[] =
    "Wrong first corner frequency (Fc1) specified.\n\nCONDITION: 0 < Fc1 < Sampling Frequency /2";
constexpr char BadFc2[] =
    "Wrong second corner frequency (Fc2) specified.\n\nCONDITION: 0 < Fc1 < Fc2 < Sampling "
    "Frequency /2";
constexpr char BadDf[] =
    "Wrong frequency transition width (dF) specified.\n\nCONDITION: 20 < dF < Sampling Frequency "
    "/2";
constexpr char BadType[] = "Wrong Filter type specified.";
constexpr char BadFs[] = "Wrong sampling frequency (Fs) specified.\n\nCONDITION: 0 < Fs";
constexpr char BadGain[] = "Wrong gain specified.\n\nCONDITION: 0 < Gain";
constexpr char BadWindow[] = "Wrong window type specified.";
constexpr char BadChannels[] = "Wrong number of channels specified.\n\nCONDITION: 0 < Channels";
// By the first bound, two channels leave room for 32768 taps.
constexpr char TooLong[] =
    "Filter too long for the history buffer.\n\nCONDITION: Taps x Channels <= 65536 "
    "(16777216 for a given tap count or given taps)";
constexpr char NotNormalisable[] =
    "Filter cannot be normalised.\n\nCONDITION: finite coefficients after scaling to Gain";
constexpr char BadTaps[] =
    "Wrong number of taps specified.\n\nCONDITION: 1 <= Taps (odd for a design), every tap finite";
constexpr char BadBeta[] = "Wrong Kaiser beta specified.\n\nCONDITION: 0 <= beta <= 80";
constexpr char BadArgument[] =
    "No parameters or taps given.\n\nCONDITION: parameters and taps not NULL, sizes >= 1";
constexpr char NoMemory[] = "Not enough memory to design the filter.";
constexpr char Unsupported[] =
    "Not part of this build.\n\nCONDITION: the FFT method needs a build with FFTW";
constexpr char BadAttenuation[] =
    "Wrong stopband attenuation specified.\n\nCONDITION: 8 <= attenuation (dB), finite";
// Kept out of the table below, whose length has to equal the number of statuses.
constexpr char Unknown[] = "Unknown status.";

// The limits are typed into the strings as digits, so changing a constant does not change its
// text. This stops the build until both agree. The attenuation limit of 8 dB is not compared here,
// so a change to it must be carried into its text by hand.
static_assert(QUENZEL_MAX_KAISER_BETA == 80.0f && QUENZEL_HISTORY_CAPACITY == 65536 &&
                  QUENZEL_MAX_FILTER_SAMPLES == 16777216 && QUENZEL_MIN_DF == 20.0f,
              "the texts above state these bounds");

// Indexed by QuenzelStatus.
constexpr const char* Messages[] = {
    NoError, BadFc1,      BadFc2,      BadDf,       BadType,         BadFs,
    BadGain, BadWindow,   BadChannels, TooLong,     NotNormalisable, BadTaps,
    BadBeta, BadArgument, NoMemory,    Unsupported, BadAttenuation,
};

// The array takes its length from its initialisers, so a forgotten text makes it shorter and fails
// here. Only the count is checked: two swapped entries would still compile, so a new text must go
// at the position of its status value.
static_assert(sizeof Messages / sizeof Messages[0] == QUENZEL_BAD_ATTENUATION + 1,
              "one text for every status");

// The identifiers of quenzel_engine.h, indexed the same way.
constexpr const char* Names[] = {
    "OK",       "BAD_FC1",      "BAD_FC2",      "BAD_DF",      "BAD_TYPE",         "BAD_FS",
    "BAD_GAIN", "BAD_WINDOW",   "BAD_CHANNELS", "TOO_LONG",    "NOT_NORMALISABLE", "BAD_TAPS",
    "BAD_BETA", "BAD_ARGUMENT", "NO_MEMORY",    "UNSUPPORTED", "BAD_ATTENUATION",
};

static_assert(sizeof Names / sizeof Names[0] == sizeof Messages / sizeof Messages[0],
              "one name for every status");

}  // namespace

// These point at the same arrays as the table, so each text exists once. A const at namespace
// scope is private to its source file unless an extern declaration comes first, so other files can
// link to these only while an included header declares them.
const char* const NoErrorMessage = NoError;
const char* const ChannelsMessage = BadChannels;
const char* const HistoryBoundMessage = TooLong;
const char* const UnnormalisableMessage = NotNormalisable;
const char* const OutOfMemoryMessage = NoMemory;

// The result points to static storage: it stays valid for the whole run and must not be freed.
const char* StatusMessage(int status) noexcept {
    // The conversion turns a negative status into a huge value, −1 into the largest unsigned, so
    // the single comparison below rejects both ends of the range.
    const auto index = static_cast<unsigned>(status);
    if (index >= sizeof Messages / sizeof Messages[0]) return Unknown;
    return Messages[index];
}

const char* StatusName(int status) noexcept {
    const auto index = static_cast<unsigned>(status);
    // Unlike StatusMessage there is no fallback text, so a caller can tell an unknown status from
    // a real one, but must test the result before using it as a string.
    return index < sizeof Names / sizeof Names[0] ? Names[index] : nullptr;
}

}  // namespace quenzel

extern "C" const char* QuenzelStatusIdentifier(int status) noexcept {
    return quenzel::StatusName(status);
}

extern "C" const char* QuenzelStatusText(int status) noexcept {
    return quenzel::StatusMessage(status);
}
