/*
 * Encrypts and decrypts one 8-byte block at a time with Nettle's Blowfish and links the blocks
 * itself through the context's Chain. BlowfishInit must run first, as it sets the key and both
 * vectors. Each call then moves Chain on, so blocks have to be decrypted in the order they were
 * encrypted, starting from the same vector; BlowfishReset goes back to that start without a new
 * key schedule.
 */
#include "dbengine/core/base/blowfish.h"

#include <algorithm>
#include <stdexcept>

namespace dbe {

// 8 + 8 bytes of vectors, 4 x 256 x 4 = 4096 of S-boxes and 18 x 4 = 72 of P-array make 4184.
static_assert(sizeof(TBlowfishContext) == 4184, "the engine reports this context size");

void BlowfishInit(TBlowfishContext& context, std::span<const std::uint8_t> key,
                  const TBlowfishBlock& init_vector) {
  if (key.empty()) throw std::invalid_argument("a Blowfish key needs at least one byte");
  context.InitVector = init_vector;
  context.Chain = init_vector;
  // Nettle's schedule cycles through keys of any length, shorter ones than its stated minimum
  // included; its result only flags weak keys, whose schedule is complete all the same.
  static_cast<void>(blowfish_set_key(&context.Cipher, key.size(), key.data()));
}

void BlowfishEncryptBlock(TBlowfishContext& context, std::span<const std::uint8_t, 8> input,
                          std::span<std::uint8_t, 8> output) {
  TBlowfishBlock block;
  XorBytes(input.data(), context.Chain.data(), block.data(), block.size());
  blowfish_encrypt(&context.Cipher, block.size(), block.data(), block.data());
  context.Chain = block;
  std::copy(block.begin(), block.end(), output.begin());
}

void BlowfishDecryptBlock(TBlowfishContext& context, std::span<const std::uint8_t, 8> input,
                          std::span<std::uint8_t, 8> output) {
  TBlowfishBlock cipher_text;
  // The copy is taken before output is written, since both may be the same bytes and the
  // ciphertext is still needed as the next Chain.
  std::copy(input.begin(), input.end(), cipher_text.begin());
  TBlowfishBlock block;
  blowfish_decrypt(&context.Cipher, block.size(), block.data(), cipher_text.data());
  XorBytes(block.data(), context.Chain.data(), output.data(), block.size());
  context.Chain = cipher_text;
}

void BlowfishReset(TBlowfishContext& context) { context.Chain = context.InitVector; }

void XorBytes(const std::uint8_t* source, const std::uint8_t* mask, std::uint8_t* destination,
              std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) destination[i] = source[i] ^ mask[i];
}

}  // namespace dbe
