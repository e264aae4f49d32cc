// Blowfish in CBC mode with an 8-byte initialisation vector: the engine's default encryption of
// table buffers, headers and remote traffic. Blocks are two big-endian 32-bit halves.
// A context belongs to one owner; its chaining value changes with every block.
#pragma once

#include <nettle/blowfish.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dbe {

using TBlowfishBlock = std::array<std::uint8_t, 8>;

// Layout, native order: initialisation vector (8 bytes), chaining value (8 bytes), the four
// S-boxes (4 x 256 uint32) and the P-array (18 uint32): 4184 bytes.
struct TBlowfishContext {
  TBlowfishBlock InitVector;
  TBlowfishBlock Chain;
  blowfish_ctx Cipher;
};

// The standard key schedule over any key of at least one byte (the bytes are cycled); every key
// is taken, weak ones included. The vector goes into both the initialisation vector and the
// chaining value; the default is all zeros.
// Throws std::invalid_argument for an empty key.
void BlowfishInit(TBlowfishContext& context, std::span<const std::uint8_t> key,
                  const TBlowfishBlock& init_vector = {});

// output := encipher(input XOR chain); chain := output. Input and output may be the same bytes.
void BlowfishEncryptBlock(TBlowfishContext& context, std::span<const std::uint8_t, 8> input,
                          std::span<std::uint8_t, 8> output);
// output := decipher(input) XOR chain; chain := input. Input and output may be the same bytes.
void BlowfishDecryptBlock(TBlowfishContext& context, std::span<const std::uint8_t, 8> input,
                          std::span<std::uint8_t, 8> output);
// Starts a new chain: chain := initialisation vector.
void BlowfishReset(TBlowfishContext& context);

// destination[i] := source[i] XOR mask[i] for i below count; the ranges may be the same.
void XorBytes(const std::uint8_t* source, const std::uint8_t* mask, std::uint8_t* destination,
              std::size_t count);

}  // namespace dbe
