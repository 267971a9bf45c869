// Opening an input pair and checking its headers, without a console: the one place where the
// dialogue and the command line decide whether a pair can be read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gridfiles/Layouts.hpp"
#include "input/GridGeometry.hpp"
#include "input/HeaderCheck.hpp"
#include "io/Channels.hpp"
#include "io/FixedText.hpp"

namespace kestov {

enum class PairOpening {
  kOpened,           // both files open, headers agree and are usable, `geometry` filled
  kCannotOpen,       // a file is missing or not a file, or an ASCII header line 2 is unreadable
  kHeaderIncorrect,  // the headers disagree, describe no readable grid, or a binary header does
                     // not fit its record (files left open)
};

struct InputPair {
  InputForm form = InputForm::kBinary;
  std::string latName;  // the files as opened
  std::string lonName;
  Identification identification;     // the longitude-shift file's header texts
  Identification latIdentification;  // the latitude-shift file's identification
  Software software;
  GridGeometry geometry;
  std::string headerProblem;  // after kHeaderIncorrect: why (HeaderProblem)
  // After kHeaderIncorrect: the first field in which the two headers disagree; none when they
  // agree but describe no grid that can be read.
  std::optional<HeaderDifference> headerDifference;
};

// Opens `latName` and `lonName` on the two channels in the given form and reads both headers
// (binary: the first 96 bytes of each, a shorter file ending the run; ASCII transfer: line 1 of
// both, then line 2 of both, an empty file ending the run). When they agree and describe a
// usable grid, a binary pair is opened again with its row record length, and `pair` is filled.
PairOpening OpenInputPair(Channel& lat, Channel& lon, InputForm form, std::string_view latName,
                          std::string_view lonName, InputPair& pair);

}  // namespace kestov
