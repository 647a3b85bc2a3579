// SPDX-License-Identifier: MIT
// Where the command's outputs go: each written into a temporary file first,
// which replaces its target (or goes to standard output, a device or a FIFO)
// only when it is finished.
#ifndef PELREC_CLI_DESTINATION_H
#define PELREC_CLI_DESTINATION_H

#include "library/convert.h"
#include "platform/files.h"
#include "platform/replace.h"

#include <optional>
#include <string>

namespace pelrec::cli {

class Outputs;

// Where one output goes. Until commit() nothing but a temporary file is
// written: one beside a regular (or new) target, renamed over it, or a private
// one copied to standard output, to a device or FIFO, or to a standard stream
// or descriptor named as the output. A destination given up removes its
// temporary file.
class Destination {
  public:
    const std::string& name() const { return name_; }

    // The temporary file, emptied, for one writer from its start; may be asked
    // for again to write the output anew.
    OutFile writer(OutputMode mode);

    // Finishes the output: written to its stream now, or put in place with
    // the command's other replacements at the latest by Outputs::finish().
    // Complains and false on failure.
    bool commit();

  private:
    friend class Outputs;
    Destination(Outputs& outputs, std::string name) : outputs_(&outputs), name_(std::move(name)) {}
    bool copyToStream();

    Outputs* outputs_;
    std::string name_;
    std::optional<Replacement> replacement_;
    FileDescriptor private_; // the temporary file of a stream's output
    FileDescriptor stream_;  // where a stream's output goes
    bool standardOutput_ = false;
};

// The outputs of one command: their replacements go in place together.
class Outputs {
  public:
    // Complains and gives nothing when the output cannot be made.
    std::optional<Destination> open(const std::string& path);
    // Puts every committed replacement in place; complains and false for any
    // that cannot be.
    bool finish();

  private:
    friend class Destination;
    std::optional<Destination> openStream(const std::string& name, FileDescriptor stream,
                                          bool standardOutput);

    Replacements replacements_;
    bool failed_ = false; // a replacement could not be put in place
};

} // namespace pelrec::cli

#endif
