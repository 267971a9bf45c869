// Small input pairs written by the tests themselves, and opening them on the input channels as
// the input dialogue leaves them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Tables.hpp"
#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"
#include "input/GridGeometry.hpp"
#include "input/InputPair.hpp"
#include "io/Channels.hpp"

namespace kestov::test {

// Latitude and longitude shift of input column k, row i (both 1-based).
using NodeShifts = std::function<std::pair<float, float>(std::int32_t k, std::int32_t i)>;

inline GridHeader InputHeader(std::int32_t nc, std::int32_t nr, float xmin, float dx, float ymin,
                              float dy) {
  GridHeader header;
  header.identification = MakeFixedText<56>("TEST INPUT GRID");
  header.software = MakeFixedText<8>("TESTS");
  header.nc = nc;
  header.nr = nr;
  header.xmin = xmin;
  header.dx = dx;
  header.ymin = ymin;
  header.dy = dy;
  return header;
}

inline GridGeometry GeometryOf(const GridHeader& h) {
  GridGeometry g;
  g.xmin = h.xmin;
  g.xmax = h.xmin + static_cast<float>(h.nc - 1) * h.dx;
  g.ymin = h.ymin;
  g.ymax = h.ymin + static_cast<float>(h.nr - 1) * h.dy;
  g.dx = h.dx;
  g.dy = h.dy;
  g.nr = h.nr;
  g.nc = h.nc;
  return g;
}

// Writes `base`.las/.los (binary) or `base`.laa/.loa (ASCII transfer).
inline void WriteInputPair(InputForm kind, const std::filesystem::path& base,
                           const GridHeader& header, const NodeShifts& shifts) {
  std::vector<float> lat(static_cast<std::size_t>(header.nc));
  std::vector<float> lon(lat.size());
  auto fill = [&](std::int32_t i) {
    for (std::int32_t k = 1; k <= header.nc; ++k) {
      std::tie(lat[static_cast<std::size_t>(k - 1)], lon[static_cast<std::size_t>(k - 1)]) =
          shifts(k, i);
    }
  };
  if (kind == InputForm::kBinary) {
    RecordFile latFile, lonFile;
    latFile.Create(base.string() + ".las", BinaryRecordLength(header.nc));
    lonFile.Create(base.string() + ".los", BinaryRecordLength(header.nc));
    BinaryGridWriter writer(header.nc);
    writer.WriteHeader(latFile, header);
    writer.WriteHeader(lonFile, header);
    for (std::int32_t i = 1; i <= header.nr; ++i) {
      fill(i);
      writer.WriteRow(latFile, i + 1, lat);
      writer.WriteRow(lonFile, i + 1, lon);
    }
    latFile.Commit();
    lonFile.Commit();
  } else {
    TextOutputFile latFile, lonFile;
    latFile.Create(base.string() + ".laa");
    lonFile.Create(base.string() + ".loa");
    WriteAsciiHeader(latFile, header);
    WriteAsciiHeader(lonFile, header);
    for (std::int32_t i = 1; i <= header.nr; ++i) {
      fill(i);
      WriteAsciiRow(latFile, lat);
      WriteAsciiRow(lonFile, lon);
    }
    latFile.Commit();
    lonFile.Commit();
  }
}

// Opens the pair on inLat and inLon through its form's reader, as the input dialogue does; the
// pair's header must be usable.
inline InputPair OpenInputPair(Channels& channels, InputForm kind,
                               const std::filesystem::path& base) {
  const InputFormRow& form = cli::CommandLineForm(kind);
  const std::string lat = base.string() + std::string(form.extensions.lat);
  const std::string lon = base.string() + std::string(form.extensions.lon);
  InputOpening opening =
      form.open(channels[channels.units().inLat], channels[channels.units().inLon], {lat, lon});
  EXPECT_EQ(opening.status, PairOpening::kOpened) << base;
  return std::move(opening.pair);
}

}  // namespace kestov::test
