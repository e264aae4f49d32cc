/*
 * Checks the Blowfish block routines against known answers and checks how blocks are chained. A
 * test prepares a context from a key and an optional vector, then passes eight-byte blocks through
 * it. The context carries state: encrypting or decrypting a block moves its chain value on, so
 * blocks must be decrypted in the order they were encrypted, after a reset to the vector. Small
 * helpers turn hexadecimal text into keys and blocks, which keeps the expected values readable. A
 * last test covers the byte-wise XOR routine on its own.
 */
#include "dbengine/core/base/blowfish.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Takes two digits per byte. A single digit left at the end is ignored, so "0AF" gives the one
// byte 0x0A.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The text may hold at most sixteen digits, since the copy has no bound of its own. Shorter text
// leaves the remaining bytes zero.
dbe::TBlowfishBlock Block(const std::string& hex) {
  dbe::TBlowfishBlock block{};
  const auto bytes = FromHex(hex);
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return block;
}

// The context is not const because the call advances its chain; two calls with the same input
// therefore give different results.
dbe::TBlowfishBlock Encrypt(dbe::TBlowfishContext& context, const dbe::TBlowfishBlock& input) {
  dbe::TBlowfishBlock output;
  dbe::BlowfishEncryptBlock(context, input, output);
  return output;
}

dbe::TBlowfishBlock Decrypt(dbe::TBlowfishContext& context, const dbe::TBlowfishBlock& input) {
  dbe::TBlowfishBlock output;
  dbe::BlowfishDecryptBlock(context, input, output);
  return output;
}

// Key, plain block and cipher block as hexadecimal text.
struct VectorCase {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Published ECB vectors; with a zero vector the first block of a chain is plain encryption.
const VectorCase kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
};

// Published variable-length-key vectors: prefixes of one key, 1 to 24 bytes, on one block.
const char kLongKey[] = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
// Indexed by key length less one: the first entry belongs to the one-byte key F0, the last to the
// full 24 bytes.
const char* const kVariableKeyCiphers[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

TEST(Blowfish, StandardVectorsWithAZeroVector) {
  for (const auto& row : kEcbVectors) {
    SCOPED_TRACE(row.key);
    dbe::TBlowfishContext context{};
    // With no vector given the chain starts at zero.
    dbe::BlowfishInit(context, FromHex(row.key));
    EXPECT_EQ(Encrypt(context, Block(row.plain)), Block(row.cipher));
    // The chain now holds the cipher block. Without the reset, decryption would combine the result
    // with that block instead of the vector.
    dbe::BlowfishReset(context);
    EXPECT_EQ(Decrypt(context, Block(row.cipher)), Block(row.plain));
  }
}

TEST(Blowfish, KeysOfAnyLengthFromOneByte) {
  const auto long_key = FromHex(kLongKey);
  for (std::size_t length = 1; length <= 24; ++length) {
    SCOPED_TRACE(length);
    dbe::TBlowfishContext context{};
    // Takes the first bytes of the long key. A length of 2, for example, uses F0 E1 and is
    // compared with the second entry.
    dbe::BlowfishInit(context, std::span(long_key).first(length));
    EXPECT_EQ(Encrypt(context, Block("FEDCBA9876543210")),
              Block(kVariableKeyCiphers[length - 1]));
  }
}

TEST(Blowfish, WeakKeysAreUsedAsGiven) {
  // Any key is accepted; a key whose S-boxes repeat an entry still encrypts and decrypts.
  for (std::uint8_t fill : {0x00, 0x01, 0xFF}) {
    // The cast makes the trace show a number instead of a character.
    SCOPED_TRACE(int(fill));
    // Parentheses matter here: they make sixteen copies of the byte, where braces would make a
    // list of two values.
    const std::vector<std::uint8_t> key(16, fill);
    dbe::TBlowfishContext context{};
    dbe::BlowfishInit(context, key);
    const dbe::TBlowfishBlock plain = Block("0011223344556677");
    const dbe::TBlowfishBlock cipher = Encrypt(context, plain);
    EXPECT_NE(cipher, plain);
    dbe::BlowfishReset(context);
    EXPECT_EQ(Decrypt(context, cipher), plain);
  }
}

// The key schedule repeats the key's bytes, so it needs at least one; an empty key throws instead
// of giving a context.
TEST(Blowfish, AnEmptyKeyIsRefused) {
  dbe::TBlowfishContext context{};
  EXPECT_THROW(dbe::BlowfishInit(context, {}), std::invalid_argument);
}

TEST(Blowfish, CbcChainMatchesThePublishedVector) {
  const auto key = FromHex("0123456789ABCDEFF0E1D2C3B4A59687");
  const auto plain = FromHex("37363534333231204E6F77206973207468652074696D6520666F722000000000");
  const auto expected =
      FromHex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
  dbe::TBlowfishContext context{};
  dbe::BlowfishInit(context, key, Block("FEDCBA9876543210"));
  std::vector<std::uint8_t> data = plain;
  // The 32 bytes make four blocks, and the length has to be a multiple of eight for the spans to
  // stay inside the data. The blocks go front to back because each one depends on the cipher block
  // before it.
  for (std::size_t offset = 0; offset < data.size(); offset += 8) {
    std::span<std::uint8_t, 8> block(data.data() + offset, 8);
    dbe::BlowfishEncryptBlock(context, block, block);  // in place
  }
  EXPECT_EQ(data, expected);

  dbe::BlowfishReset(context);
  for (std::size_t offset = 0; offset < data.size(); offset += 8) {
    std::span<std::uint8_t, 8> block(data.data() + offset, 8);
    // Output overwrites input here, so the routine has to keep the cipher block for the next step
    // before writing the plain one.
    dbe::BlowfishDecryptBlock(context, block, block);
  }
  EXPECT_EQ(data, plain);
}

TEST(Blowfish, EqualBlocksInARowEncryptDifferently) {
  const auto key = FromHex("000102030405060708090A0B0C0D0E0F");
  dbe::TBlowfishContext context{};
  dbe::BlowfishInit(context, key);
  const dbe::TBlowfishBlock plain = Block("4142434441424344");
  const dbe::TBlowfishBlock first = Encrypt(context, plain);
  // The chain now holds the first cipher block, which is combined with the plain block before
  // encryption, so equal input gives different output.
  const dbe::TBlowfishBlock second = Encrypt(context, plain);
  EXPECT_NE(first, second);

  // Without a reset the chain goes on; after one it starts again from the vector.
  EXPECT_NE(Encrypt(context, plain), first);
  dbe::BlowfishReset(context);
  EXPECT_EQ(Encrypt(context, plain), first);

  dbe::BlowfishReset(context);
  // Decryption follows the order of encryption: the second block comes out right only because the
  // first has just passed through the chain.
  EXPECT_EQ(Decrypt(context, first), plain);
  EXPECT_EQ(Decrypt(context, second), plain);
}

// Init puts the vector in InitVector and in Chain. Working on a block changes Chain, and a reset
// copies the vector back, which is why the two are kept apart.
TEST(Blowfish, InitStoresTheVectorInBothPlaces) {
  dbe::TBlowfishContext context{};
  const dbe::TBlowfishBlock vector = Block("0102030405060708");
  dbe::BlowfishInit(context, FromHex("AA"), vector);
  EXPECT_EQ(context.InitVector, vector);
  EXPECT_EQ(context.Chain, vector);
  Encrypt(context, vector);
  EXPECT_NE(context.Chain, vector);
  dbe::BlowfishReset(context);
  EXPECT_EQ(context.Chain, vector);
  // Pins the size of the context, so a change to its layout shows up here.
  EXPECT_EQ(sizeof(dbe::TBlowfishContext), 4184u);
}

TEST(XorBytes, CombinesByteWiseAndInPlace) {
  std::uint8_t data[] = {0x00, 0xFF, 0x5A, 0x12};
  const std::uint8_t mask[] = {0xFF, 0xFF, 0xA5, 0x00};
  std::uint8_t out[4];
  // Written to a separate buffer, which leaves data unchanged for the second call. For example,
  // 0x5A and 0xA5 combine to 0xFF.
  dbe::XorBytes(data, mask, out, 4);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x12}));
  // Source and destination are the same array, and the count of 3 leaves the fourth byte, 0x12,
  // out of the operation.
  dbe::XorBytes(data, mask, data, 3);
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + 4), (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x12}));
}

}  // namespace
