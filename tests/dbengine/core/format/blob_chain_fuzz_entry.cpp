/*
 * Turns one byte string into a BLOB file on disk, reads a chain from it, then writes a value over
 * the same links and reads that back. The header is encoded from sound values, so the damage lies
 * in the blocks alone. An engine error ends the step and leaves the result as it stood, since
 * corruption codes are a proper answer to damage. The engine, session and table serve all steps of
 * one fuzzer, while the file is written anew for each input.
 */
#include "blob_chain_fuzz_entry.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/blob_chain.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/blob_file_header.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace dbe::testing {

struct TBlobChainFuzzer::TState {
  // Declaration order matters: the directory is built from the session and the folder, the table
  // from the directory, and destruction runs the other way, so the folder goes last.
  testing_support::TempDir folder;
  TEngineInstance instance;
  TDataEngine& engine = instance.DataEngine();
  TDataSession& session = *engine.CreateSession();
  TDataDirectory directory{session, folder.str() + "/", ""};
  TDataTable table{directory, "Clips"};
};

TBlobChainFuzzer::TBlobChainFuzzer() : state_(std::make_unique<TState>()) {}
TBlobChainFuzzer::~TBlobChainFuzzer() = default;

TBlobChainFuzzResult TBlobChainFuzzer::RunOnce(const std::uint8_t* data, std::size_t size) {
  TBlobChainFuzzResult result;
  constexpr std::size_t kPrefixBytes = 8;
  if (size < kPrefixBytes) return result;
  const std::int32_t block_size = (data[0] & 1) != 0 ? 512 : 64;
  // 0 to 19, so the start can be 0, which stands for no chain, or lie past the at most 16 blocks.
  const std::int32_t first_block = data[1] % 20;
  const std::int32_t tag = static_cast<std::int32_t>(
      data[2] | (data[3] << 8) | (data[4] << 16) | (static_cast<std::uint32_t>(data[5]) << 24));
  // The rewritten chain takes the next tag, wrapping as the stored 32-bit tag does.
  const auto next_tag = static_cast<std::int32_t>(static_cast<std::uint32_t>(tag) + 1U);
  const std::size_t write_size = data[6] | (data[7] << 8);
  const std::size_t blocks =
      std::min<std::size_t>((size - kPrefixBytes) / static_cast<std::size_t>(block_size), 16);

  TBlobHeader header;
  header.Common = NewCommonHeader(state_->engine.SignatureDigest());
  // One past the last block, to agree with the blocks appended below: 3 blocks give 4.
  header.NextBlock = static_cast<std::int32_t>(blocks) + 1;
  std::string bytes(kTableFileHeaderSize, '\0');
  EncodeBlobHeader(header, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  bytes.append(reinterpret_cast<const char*>(data + kPrefixBytes),
               blocks * static_cast<std::size_t>(block_size));
  const std::string path = state_->folder / "Clips.blb";
  testing_support::WriteFileBytes(path, bytes);

  TBlobFile file(state_->engine, state_->table);
  file.FileName = path;
  file.BlockSize = block_size;
  try {
    file.Open();
    std::vector<std::uint8_t> value;
    if (ReadBlobChain(file, nullptr, first_block, tag, value) == TChainRead::kDone) {
      result.ReadWhole = true;
      // Never more than the file's blocks can carry.
      result.Sound = value.size() <= blocks * static_cast<std::size_t>(block_size - kBlockHeaderSize);
    }
    // Up to 65535 bytes, which can need far more blocks than the file has, so the write may also
    // have to extend the chain.
    const std::vector<std::uint8_t> written(write_size, 0x5A);
    const std::int32_t first = WriteBlobChain(file, nullptr, first_block, next_tag, written);
    file.FlushBuffers();
    value.clear();
    if (ReadBlobChain(file, nullptr, first, next_tag, value) != TChainRead::kDone ||
        value != written) {
      result.Sound = false;
    }
  } catch (const ELEDRAEngineError&) {
  }
  file.ClearBuffers();
  if (file.Opened) file.Close();
  return result;
}

}  // namespace dbe::testing
