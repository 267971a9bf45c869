#include "gridfiles/PairRows.hpp"

#include <optional>

#include "gridfiles/AsciiTransferGrid.hpp"
#include "gridfiles/BinaryGrid.hpp"

namespace kestov {
namespace {

// A binary pair's row must be in both files before buffers of the row's size are taken (a
// header claiming huge rows in a small file fails here, at the read).
class BinaryPairRows final : public RowSource {
 public:
  BinaryPairRows(Channel& lat, Channel& lon, std::int32_t nc) : lat_(lat), lon_(lon), nc_(nc) {}
  void Begin(std::int64_t firstRow) override {
    row_ = static_cast<std::int32_t>(firstRow - 1);
    RequireBinaryRow(lat_.records(), static_cast<std::int32_t>(firstRow));
    RequireBinaryRow(lon_.records(), static_cast<std::int32_t>(firstRow));
    if (!reader_) reader_.emplace(nc_);
  }
  void ReadNext(std::span<float> lat, std::span<float> lon) override {
    ++row_;
    reader_->ReadRow(lat_.records(), row_, lat);
    reader_->ReadRow(lon_.records(), row_, lon);
  }

 private:
  Channel& lat_;
  Channel& lon_;
  std::int32_t nc_;
  std::int32_t row_ = 0;  // the row last read
  std::optional<BinaryRowReader> reader_;
};

// An ASCII transfer pair is rewound and read past the rows before the first.
class AsciiPairRows final : public RowSource {
 public:
  AsciiPairRows(Channel& lat, Channel& lon, std::int32_t nc) : lat_(lat), lon_(lon), nc_(nc) {}
  void Begin(std::int64_t firstRow) override {
    if (!reader_) reader_.emplace(lat_.textInput(), lon_.textInput(), nc_);
    reader_->PositionAt(static_cast<std::int32_t>(firstRow));
  }
  void ReadNext(std::span<float> lat, std::span<float> lon) override { reader_->ReadRow(lat, lon); }

 private:
  Channel& lat_;
  Channel& lon_;
  std::int32_t nc_;
  std::optional<AsciiPairReader> reader_;
};

// The header's 32-bit edges and spacings widen exactly; the far edges are formed in 64 bits.
SubGrid PairSubGrid(const GridHeader& header) {
  const double south = header.ymin;
  const double west = header.xmin;
  return {.name = "",
          .parent = "",
          .south = south,
          .north = south + static_cast<double>(header.nr - 1) * header.dy,
          .west = west,
          .east = west + static_cast<double>(header.nc - 1) * header.dx,
          .latSpacing = header.dy,
          .lonSpacing = header.dx,
          .rows = header.nr,
          .columns = header.nc};
}

class PairInput final : public GridInput {
 public:
  PairInput(const GridHeader& header, std::unique_ptr<RowSource> rows)
      : grid_(PairSubGrid(header)), rows_(std::move(rows)) {}
  std::span<const SubGrid> subGrids() const override { return {&grid_, 1}; }
  RowSource& Rows(std::size_t) override { return *rows_; }

 private:
  SubGrid grid_;
  std::unique_ptr<RowSource> rows_;
};

}  // namespace

std::unique_ptr<GridInput> BinaryPairInput(Channel& lat, Channel& lon, const GridHeader& header) {
  return std::make_unique<PairInput>(header, std::make_unique<BinaryPairRows>(lat, lon, header.nc));
}

std::unique_ptr<GridInput> AsciiPairInput(Channel& lat, Channel& lon, const GridHeader& header) {
  return std::make_unique<PairInput>(header, std::make_unique<AsciiPairRows>(lat, lon, header.nc));
}

}  // namespace kestov
