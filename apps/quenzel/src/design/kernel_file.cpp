// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/kernel_file.h"

#include <sndfile.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "support/errors.h"
#include "support/file_names.h"

namespace quenzel::cli {

namespace {

// Returns the failure instead of throwing it, so each caller writes the throw itself and the
// compiler sees that the path ends there.
Failure Bad(const std::string& name, const std::string& why) {
    return FileError("--kernel '" + name + "': " + why);
}

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Bad(path.string(), std::string("cannot read it: ") + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    // Only the input stream is tested. Copying an empty file sets the fail bit on content, yet
    // that is no read error: it gives an empty string, which the parsers or the tap check refuse
    // later.
    if (in.bad()) throw Bad(path.string(), "cannot read it");
    return content.str();
}

// The value of `key` in the .npy header's Python dict, as written.
std::string DictValue(const std::string& header, const std::string& key) {
    // The quotes are part of the search, so a key is not found inside a longer one. From {'descr':
    // '<f4', 'shape': (5, 1), } the values are "'<f4'", quotes included, and "(5, 1)".
    const std::size_t at = header.find("'" + key + "'");
    if (at == std::string::npos) return "";
    std::size_t begin = header.find(':', at);
    if (begin == std::string::npos) return "";
    ++begin;
    while (begin < header.size() && header[begin] == ' ') ++begin;
    // A tuple holds commas itself, so it is read up to its closing parenthesis and not to the next
    // comma.
    if (begin < header.size() && header[begin] == '(')
        return header.substr(begin, header.find(')', begin) + 1 - begin);
    const std::size_t end = header.find_first_of(",}", begin);
    return header.substr(begin, end - begin);
}

// The lengths in a shape such as "(5,)" or "(5, 1)".
std::vector<std::size_t> ShapeOf(const std::string& shape) {
    std::vector<std::size_t> sizes;
    // Starts at 1 to pass the opening parenthesis. "(5, 1)" gives 5 and 1, "(5,)" gives 5, and
    // "()" gives nothing.
    for (std::size_t i = 1; i < shape.size();) {
        while (i < shape.size() && (shape[i] == ' ' || shape[i] == ',')) ++i;
        std::size_t size = 0;
        const auto [end, error] =
            std::from_chars(shape.data() + i, shape.data() + shape.size(), size);
        // The closing parenthesis is no digit, so this is also the normal way out of the loop.
        if (error != std::errc()) break;
        sizes.push_back(size);
        i = static_cast<std::size_t>(end - shape.data());
    }
    return sizes;
}

bool IsNumberStart(char c) {
    // The letters stand for nan and inf, which from_chars reads as numbers; such a line is
    // therefore data and not a header.
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'n' || c == 'N' ||
           c == 'i' || c == 'I';
}

// One line's values, split at spaces, tabs, commas and semicolons. Nothing
// when a field is not a number.
std::optional<std::vector<float>> LineValues(const std::string& line) {
    std::vector<float> values;
    std::size_t i = 0;
    const auto separator = [](char c) {
        // The carriage return is a separator because getline leaves it at the end of lines from
        // Windows files.
        return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r';
    };
    // Runs of separators count as one, so "1, 2;;3" gives three values and a blank line gives an
    // empty vector, not a failure.
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !separator(line[end])) ++end;
        // from_chars accepts a minus sign but no plus, so a leading plus is stepped over.
        const char* first = line.data() + i + (line[i] == '+' ? 1 : 0);
        float v = 0.0f;
        const auto [stop, error] = std::from_chars(first, line.data() + end, v);
        // The number must fill the whole field: "1.5x" stops early and is refused, as is a value
        // out of float's range.
        if (error != std::errc() || stop != line.data() + end) return std::nullopt;
        values.push_back(v);
        i = end;
    }
    return values;
}

KernelFile FromSoundFile(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw Bad(
            path.string(),
            std::string(
                "not a .npy, .csv or text file of taps, and not a sound file libsndfile reads (") +
                sf_strerror(nullptr) + ")");
    KernelFile kernel;
    kernel.sampleRate = info.samplerate;
    // Checked before reading, because the loop below relies on one sample per frame: it passes the
    // block's size as a count of frames.
    if (info.channels != 1) {
        sf_close(file);
        throw Bad(path.string(), "an impulse response must be mono; it has " +
                                     std::to_string(info.channels) +
                                     " channels (take one with sox IR.wav ir1.wav remix 1)");
    }
    std::vector<float> block(65536);
    for (;;) {
        const sf_count_t got =
            sf_readf_float(file, block.data(), static_cast<sf_count_t>(block.size()));
        // Zero or less means the end of the file or an error; sf_error tells them apart after the
        // loop.
        if (got <= 0) break;
        kernel.taps.insert(kernel.taps.end(), block.begin(), block.begin() + got);
    }
    // Fetched before sf_close, which frees the handle it is read from.
    const int error = sf_error(file);
    sf_close(file);
    if (error != SF_ERR_NO_ERROR) throw Bad(path.string(), "cannot read its samples");
    return kernel;
}

}  // namespace

std::vector<float> TapsFromNpy(const std::string& content, const std::string& name) {
    if (content.size() < 10 || content.compare(0, 6, "\x93NUMPY") != 0)
        throw Bad(name, "not a NumPy .npy file");
    // Byte 6 is the major version and the header length starts at byte 8. The size check above
    // makes reading byte 6 valid.
    const auto major = static_cast<unsigned char>(content[6]);
    // Version 1 stores the length in two bytes, versions 2 and 3 in four, which moves the start of
    // the header as well.
    const std::size_t lengthBytes = major == 1 ? 2 : 4;
    if (major < 1 || major > 3 || content.size() < 8 + lengthBytes)
        throw Bad(name, "a .npy version this program does not read");
    std::size_t headerLength = 0;
    // The length is little-endian: bytes 0x76 0x00 give 118, and in version 1 the data then starts
    // at 8 + 2 + 118 = 128.
    for (std::size_t i = 0; i < lengthBytes; ++i)
        headerLength |= std::size_t{static_cast<unsigned char>(content[8 + i])} << (8 * i);
    const std::size_t dataAt = 8 + lengthBytes + headerLength;
    if (content.size() < dataAt) throw Bad(name, "its .npy header is cut short");
    const std::string header = content.substr(8 + lengthBytes, headerLength);
    const std::string descr = DictValue(header, "descr");
    const bool f4 = descr == "'<f4'" || descr == "'|f4'";
    const bool f8 = descr == "'<f8'";
    if (!f4 && !f8)
        throw Bad(name, "holds " + descr + "; taps must be float32 or float64 (little-endian)");
    // Storage order makes no difference to a single axis, so the flag matters only when the shape
    // has more than one.
    if (DictValue(header, "fortran_order") != "False" &&
        ShapeOf(DictValue(header, "shape")).size() > 1)
        throw Bad(name, "a Fortran-ordered array; save a 1-D array");
    // Starting from 1, an empty shape "()" counts as one value, while a zero length makes the
    // count 0, which ReadKernelFile refuses as no taps.
    std::size_t count = 1;
    std::size_t longAxes = 0;
    for (const std::size_t size : ShapeOf(DictValue(header, "shape"))) {
        count *= size;
        // Only axes longer than 1 count, so (5, 1) and (1, 5) pass as a column and a row, while
        // (2, 5) is refused.
        longAxes += size > 1 ? 1 : 0;
    }
    if (longAxes > 1)
        throw Bad(name, "shape " + DictValue(header, "shape") +
                            ": the taps must be one row or one column");
    const std::size_t width = f4 ? 4 : 8;
    // The subtraction cannot wrap, because the content was found to reach dataAt above.
    if (content.size() - dataAt < count * width)
        throw Bad(name, "holds fewer values than its shape says");
    std::vector<float> taps(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The values may lie at any offset in the string, so they are copied with memcpy and not
        // read through a float or double pointer, which would need alignment.
        const char* at = content.data() + dataAt + i * width;
        if (f4) {
            std::memcpy(&taps[i], at, 4);
        } else {
            double v = 0.0;
            std::memcpy(&v, at, 8);
            taps[i] = static_cast<float>(v);
        }
    }
    return taps;
}

std::vector<float> TapsFromText(const std::string& content, const std::string& name, bool csv) {
    std::vector<std::vector<float>> rows;
    // Editors on Windows start UTF-8 text with a byte order mark.
    const bool bom = content.starts_with("\xEF\xBB\xBF");
    std::istringstream lines(bom ? content.substr(3) : content);
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(lines, line)) {
        // Counts blank and comment lines too, so the number in an error matches what an editor
        // shows.
        ++number;
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        auto values = LineValues(line);
        if (!values) {
            // A CSV file's first line may name its column.
            if (csv && rows.empty() && !header && !IsNumberStart(line[start])) {
                // Allows one header line at most; a second line that does not parse is an error.
                header = true;
                continue;
            }
            throw Bad(name,
                      "line " + std::to_string(number) + " is not a list of numbers: " + line);
        }
        if (!values->empty()) rows.push_back(std::move(*values));
    }
    std::vector<float> taps;
    // A single row is taken whole, whatever its length. Several rows must hold one value each, so
    // "1, 2" followed by "3" is refused.
    if (rows.size() == 1) return rows.front();
    for (const std::vector<float>& row : rows) {
        if (row.size() != 1)
            throw Bad(name, "has " + std::to_string(rows.size()) + " rows of " +
                                std::to_string(row.size()) +
                                " values; give the taps as one column or one row");
        taps.push_back(row.front());
    }
    return taps;
}

KernelFile ReadKernelFile(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload does not throw for a missing path; the reader chosen below then
    // reports it.
    if (std::filesystem::is_directory(path, error)) throw Bad(path.string(), "it is a directory");
    // The extension alone picks the parser, and a file without one is read as text. Anything
    // unlisted goes to libsndfile, the only branch that sets sampleRate.
    const std::string extension = LowerExtension(path);
    KernelFile kernel;
    if (extension == ".npy") {
        kernel.taps = TapsFromNpy(ReadWhole(path), path.string());
    } else if (extension == ".csv" || extension == ".txt" || extension == ".text" ||
               extension == ".dat" || extension == ".taps" || extension.empty()) {
        kernel.taps = TapsFromText(ReadWhole(path), path.string(), extension == ".csv");
    } else {
        kernel = FromSoundFile(path);
    }
    // These checks come after the branches so that they hold for all three forms; a nan in a text
    // file, for example, parses and is stopped only here.
    if (kernel.taps.empty()) throw Bad(path.string(), "holds no taps");
    for (const float t : kernel.taps)
        if (!std::isfinite(t)) throw Bad(path.string(), "holds a tap that is not finite");
    return kernel;
}

}  // namespace quenzel::cli
