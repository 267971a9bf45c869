// Opening an input and checking its headers, without a console: the one place where the
// dialogue and the command line decide whether an input can be read. The readers of the two
// TERVAL forms are the `open` of their rows (input/InputForms.hpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gridfiles/FormsAndKinds.hpp"
#include "gridfiles/GridInput.hpp"
#include "input/GridGeometry.hpp"
#include "input/HeaderCheck.hpp"
#include "io/Channels.hpp"
#include "io/FixedText.hpp"

namespace kestov {

enum class PairOpening {
  kOpened,           // the input is open, its headers agree and are usable, the pair filled
  kCannotOpen,       // a file is missing or not a file, or an ASCII header line 2 is unreadable
  kHeaderIncorrect,  // the headers disagree, describe no readable grid, or a binary header does
                     // not fit its record (files left open)
};

// The names of an input's files: the pair's two, or one and an empty second.
struct InputFiles {
  std::string_view lat;
  std::string_view lon;
};

struct InputPair {
  const InputFormRow* form = nullptr;
  std::string latName;  // the files as opened (lonName empty for an input of one file)
  std::string lonName;
  Identification identification{};     // the longitude-shift file's header texts
  Identification latIdentification{};  // the latitude-shift file's identification
  Software software{};
  GridGeometry geometry;             // of the sub-grid the run reads, in 32-bit reals
  std::shared_ptr<GridInput> input;  // its sub-grids and rows
  std::size_t subGrid = 0;           // the sub-grid the run reads, its index in the input
  // The rows of the sub-grid the run reads.
  RowSource& rows() const { return input->Rows(subGrid); }
  std::string headerProblem;  // after kHeaderIncorrect: why (HeaderProblem)
  // After kHeaderIncorrect: the first field in which the two headers disagree; none when they
  // agree but describe no grid that can be read.
  std::optional<HeaderDifference> headerDifference;
};

struct InputOpening {
  PairOpening status = PairOpening::kCannotOpen;
  InputPair pair;  // filled when kOpened (texts and geometry also when kHeaderIncorrect)
};

// The readers of the TERVAL forms: open both files on `lat` and `lon` and read both headers
// (binary: the first 96 bytes of each, a shorter file ending the run; ASCII transfer: line 1 of
// both, then line 2 of both, an empty file ending the run). When they agree and describe a
// usable grid, a binary pair is opened again with its row record length.
InputOpening OpenBinaryPair(Channel& lat, Channel& lon, const InputFiles& files);
InputOpening OpenAsciiPair(Channel& lat, Channel& lon, const InputFiles& files);

}  // namespace kestov
