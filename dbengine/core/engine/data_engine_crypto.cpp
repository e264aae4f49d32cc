// Encryption of TDataEngine: the crypto hooks with Blowfish as the default.
#include <new>
#include <stdexcept>

#include "dbengine/core/base/blowfish.h"
#include "dbengine/core/engine/data_engine.h"

namespace dbe {
namespace {

// A context from an installed init hook may be smaller; never read past it.
TBlowfishContext& AsBlowfish(TCryptoContext& context) {
  if (context.Size() < static_cast<std::int32_t>(sizeof(TBlowfishContext))) {
    throw std::invalid_argument("the cipher context is not a Blowfish context");
  }
  return *std::launder(static_cast<TBlowfishContext*>(context.Data()));
}

// Every whole block in order, then a reset of the chain, also when a block operation throws (the
// block's error is the one passed on).
template <typename BlockOperation>
void ForEachBlockThenReset(TDataEngine& engine, TCryptoContext& context,
                           std::span<std::uint8_t> buffer, BlockOperation operation) {
  try {
    for (std::size_t offset = 0; offset + 8 <= buffer.size(); offset += 8) {
      operation(buffer.subspan(offset).first<8>());
    }
  } catch (...) {
    try {
      engine.CryptoReset(context);
    } catch (...) {
    }
    throw;
  }
  engine.CryptoReset(context);
}

}  // namespace

TCryptoContext TDataEngine::CryptoInit(std::span<const std::uint8_t> key) {
  if (crypto_init_hook_.Installed()) {
    return crypto_init_hook_.Function(crypto_init_hook_.UserData, key);
  }
  TCryptoContext context(static_cast<std::int32_t>(sizeof(TBlowfishContext)));
  // The zero-filled storage already is a valid (unkeyed) context of this trivial type.
  auto* blowfish = new (context.Data()) TBlowfishContext;
  BlowfishInit(*blowfish, key);
  return context;
}

void TDataEngine::EncryptBlock(TCryptoContext& context, std::span<std::uint8_t, 8> block) {
  if (encrypt_block_hook_.Installed()) {
    encrypt_block_hook_.Function(encrypt_block_hook_.UserData, context, block);
    return;
  }
  BlowfishEncryptBlock(AsBlowfish(context), block, block);
}

void TDataEngine::DecryptBlock(TCryptoContext& context, std::span<std::uint8_t, 8> block) {
  if (decrypt_block_hook_.Installed()) {
    decrypt_block_hook_.Function(decrypt_block_hook_.UserData, context, block);
    return;
  }
  BlowfishDecryptBlock(AsBlowfish(context), block, block);
}

void TDataEngine::CryptoReset(TCryptoContext& context) {
  if (crypto_reset_hook_.Installed()) {
    crypto_reset_hook_.Function(crypto_reset_hook_.UserData, context);
    return;
  }
  BlowfishReset(AsBlowfish(context));
}

void TDataEngine::EncryptBuffer(TCryptoContext& context, std::span<std::uint8_t> buffer) {
  ForEachBlockThenReset(*this, context, buffer,
                        [&](std::span<std::uint8_t, 8> block) { EncryptBlock(context, block); });
}

void TDataEngine::DecryptBuffer(TCryptoContext& context, std::span<std::uint8_t> buffer) {
  ForEachBlockThenReset(*this, context, buffer,
                        [&](std::span<std::uint8_t, 8> block) { DecryptBlock(context, block); });
}

}  // namespace dbe
