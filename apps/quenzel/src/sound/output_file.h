// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The one way the program writes a file. What OUT names decides how:
//   "-"                         standard output
//   a device, FIFO or socket    written directly, as it is
//   a regular file, or nothing  an unnamed temporary file in the same
//                               directory, linked into place by Commit()
// A symlink is followed and its target replaced. A hard-linked OUT is
// replaced under the name given; its other names keep the old content.
// An OUT the user could not open for writing (no write permission, or a mode
// without any write bit) is refused unless `force`.
//
// Output that is not a seekable regular file (a pipe, a terminal, a FIFO) is
// a stream: written as it comes where the format allows, else spooled to an
// unnamed temporary file (Spool()) and copied out by Commit(). Standard
// output that is a regular file (`> out.wav`) is written in place.
#pragma once

#include <string>

namespace quenzel::cli {

class OutputFile {
public:
    OutputFile(const std::string& path, bool force);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A seekable descriptor to write the whole content to, from its offset
    // at the start; -1 for a stream that is not spooled.
    int fd() const { return fd_; }
    // A pipe, FIFO or device, written forward only through streamFd().
    bool isStream() const { return direct_ >= 0; }
    // Whether Commit() puts a new file in place of OUT (else OUT is being
    // written as it goes).
    bool replaces() const { return replace_; }
    int streamFd() const { return direct_; }
    // Makes fd() a temporary file that Commit() copies to the stream.
    void Spool();
    // The path as given, for messages ("standard output" for "-").
    const std::string& name() const { return name_; }
    bool toStandardOutput() const { return path_ == "-"; }
    // A notice for the user (hard links), empty when there is nothing to say.
    const std::string& notice() const { return notice_; }

    // Puts the content in place. Throws a file error, leaving OUT as it was
    // where OUT is a regular file.
    void Commit();

private:
    void Discard() noexcept;

    std::string path_;
    std::string name_;
    std::string target_;  // where a replaced file goes, symlinks resolved
    std::string notice_;
    int fd_ = -1;
    int direct_ = -1;       // a non-regular destination
    bool replace_ = false;  // fd_ is a temporary to link over target_
    bool named_ = false;    // the temporary has a name (no O_TMPFILE)
    std::string temporaryName_;
    unsigned mode_ = 0;
};

// Writes `content` through an OutputFile.
void WriteTextFile(const std::string& path, const std::string& content, bool force);

// An unnamed read-write file in the temporary directory, gone when closed.
int AnonymousTemporaryFile();

}  // namespace quenzel::cli
