/*
 * Lays out the RIFF header and then the samples through a ByteWriter over the returned vector;
 * field order is the file format.
 */
#include "assets/wav.h"

#include "assets/byte_writer.h"

namespace paare::assets {

std::vector<std::uint8_t> EncodeWavPcm16(const std::vector<std::int16_t>& samples, int channels,
                                         int sample_rate) {
  constexpr std::uint16_t kBitsPerSample = 16;
  // Bytes per frame: 2 for mono, 4 for stereo.
  const auto block_align = static_cast<std::uint16_t>(channels * (kBitsPerSample / 8));
  const auto data_size = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));

  std::vector<std::uint8_t> bytes;
  bytes.reserve(44 + data_size);
  ByteWriter out(bytes);
  out.Tag("RIFF");
  // The file's size without this tag and size field, 44 - 8 header bytes plus the data.
  out.U32(36 + data_size);
  out.Tag("WAVE");
  out.Tag("fmt ");
  out.U32(16);
  out.U16(1);  // PCM
  out.U16(static_cast<std::uint16_t>(channels));
  out.U32(static_cast<std::uint32_t>(sample_rate));
  out.U32(static_cast<std::uint32_t>(sample_rate) * block_align);
  out.U16(block_align);
  out.U16(kBitsPerSample);
  out.Tag("data");
  out.U32(data_size);
  for (std::int16_t sample : samples)
    out.U16(static_cast<std::uint16_t>(sample));
  return bytes;
}

}  // namespace paare::assets
