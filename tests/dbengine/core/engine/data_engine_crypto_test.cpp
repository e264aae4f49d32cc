/*
 * Drives the engine's buffer encryption through its default Blowfish hooks and through
 * replacements that the tests install. A context comes from CryptoInit and then goes to
 * EncryptBuffer and DecryptBuffer, which change the buffer in place in blocks of 8 bytes and run
 * the reset hook once per call, so that the next buffer starts a new chain. The context carries
 * the key and chaining state between calls, while the hooks belong to the engine; a context
 * therefore has to be used with hooks that understand its layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/base/blowfish.h"
#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/data_engine.h"

namespace data_engine_crypto_test {

using dbe::TCryptoContext;
using dbe::TDataEngine;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Blowfish-CBC, zero vector, key MD5("secret"), over "0123456789abcdefghijklmnopqrstuv",
// computed by an independent implementation.
const Bytes kGoldenCipher = {0x54, 0x27, 0x71, 0x86, 0xfe, 0xba, 0xee, 0x7b, 0xea, 0x4c, 0x05,
                             0xa0, 0x9e, 0x56, 0xba, 0x77, 0x05, 0x23, 0x00, 0xca, 0x6f, 0x0c,
                             0xdb, 0x99, 0x4b, 0x8b, 0x3d, 0x44, 0xae, 0xc3, 0x05, 0xee};

// GoogleTest builds a new fixture for each test, so hooks set on engine_ by one test do not reach
// the next.
class DataEngineCryptoTest : public ::testing::Test {
 protected:
  TCryptoContext SecretContext() { return engine_.CryptoInit(dbe::MD5DigestString("secret")); }

  TDataEngine engine_;
};

TEST_F(DataEngineCryptoTest, DefaultContextIsBlowfishOf4184Bytes) {
  EXPECT_EQ(SecretContext().Size(), 4184);
}

// The 32 bytes are four whole blocks, so no tail is left out of the comparison. Decryption reuses
// the context straight after encryption and gives the text back because the chain has returned to
// the zero vector in between.
TEST_F(DataEngineCryptoTest, WholeBlocksMatchGoldenBytesAndRoundTrip) {
  TCryptoContext context = SecretContext();
  Bytes buffer = BytesOf("0123456789abcdefghijklmnopqrstuv");
  engine_.EncryptBuffer(context, buffer);
  EXPECT_EQ(buffer, kGoldenCipher);
  engine_.DecryptBuffer(context, buffer);
  EXPECT_EQ(buffer, BytesOf("0123456789abcdefghijklmnopqrstuv"));
}

TEST_F(DataEngineCryptoTest, EachBufferIsOneChainStartedAfresh) {
  TCryptoContext context = SecretContext();
  Bytes first = BytesOf("sameblk!sameblk!");
  Bytes second = first;
  engine_.EncryptBuffer(context, first);
  engine_.EncryptBuffer(context, second);
  EXPECT_EQ(first, second) << "the chain was not reset between buffers";
  // CBC XORs the second plain block with the first cipher block before encrypting it, so equal
  // plain blocks give different cipher blocks.
  EXPECT_NE(Bytes(first.begin(), first.begin() + 8), Bytes(first.begin() + 8, first.begin() + 16))
      << "equal blocks must differ inside one chain";
}

// Of the 20 bytes, 16 are encrypted as two blocks and the last 4 stay plain. The two blocks equal
// the start of the golden bytes because CBC output depends on the plain text up to that block and
// not on what follows.
TEST_F(DataEngineCryptoTest, TailShorterThanABlockStaysAsItWas) {
  TCryptoContext context = SecretContext();
  Bytes buffer = BytesOf("0123456789abcdefWXYZ");
  engine_.EncryptBuffer(context, buffer);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 16),
            Bytes(kGoldenCipher.begin(), kGoldenCipher.begin() + 16));
  EXPECT_EQ(Bytes(buffer.begin() + 16, buffer.end()), BytesOf("WXYZ"));
  engine_.DecryptBuffer(context, buffer);
  EXPECT_EQ(buffer, BytesOf("0123456789abcdefWXYZ"));
}

// Counts resets and otherwise does what the default does.
int g_resets = 0;
// The cast requires a context made by the default init hook; the one-byte context of XorInit would
// be too small for it.
void CountingReset(void*, TCryptoContext& context) {
  ++g_resets;
  dbe::BlowfishReset(*static_cast<dbe::TBlowfishContext*>(context.Data()));
}
void FailingBlock(void*, TCryptoContext&, std::span<std::uint8_t, 8>) {
  throw std::runtime_error("block failed");
}

TEST_F(DataEngineCryptoTest, SevenBytesChangeNothingButStillReset) {
  TCryptoContext context = SecretContext();
  engine_.SetCryptoResetHook(nullptr, &CountingReset);
  // The counter is global and outlives the fixture, so a test has to zero it before it counts.
  g_resets = 0;
  Bytes buffer = BytesOf("1234567");
  engine_.EncryptBuffer(context, buffer);
  EXPECT_EQ(buffer, BytesOf("1234567"));
  EXPECT_EQ(g_resets, 1);
}

// The block hook's exception reaches the caller unchanged, and the reset is still counted once, so
// a failed buffer leaves no half-advanced chain for the next one.
TEST_F(DataEngineCryptoTest, ResetRunsWhenABlockThrows) {
  TCryptoContext context = SecretContext();
  engine_.SetCryptoResetHook(nullptr, &CountingReset);
  engine_.SetEncryptBlockHook(nullptr, &FailingBlock);
  g_resets = 0;
  Bytes buffer(16, 0);
  EXPECT_THROW(engine_.EncryptBuffer(context, buffer), std::runtime_error);
  EXPECT_EQ(g_resets, 1);
}

// An XOR "cipher" that keeps its key in a 1-byte context.
TCryptoContext XorInit(void* user_data, std::span<const std::uint8_t> key) {
  // The caller's counter shows that CryptoInit went through this hook. The key must hold at least
  // one byte, since key[0] is read without a check.
  ++*static_cast<int*>(user_data);
  TCryptoContext context(1);
  *static_cast<std::uint8_t*>(context.Data()) = key[0];
  return context;
}
void XorBlock(void*, TCryptoContext& context, std::span<std::uint8_t, 8> block) {
  for (std::uint8_t& byte : block) byte ^= *static_cast<std::uint8_t*>(context.Data());
}
// The default reset works on a Blowfish context, so the one-byte context needs a reset of its own,
// even though XOR has no chain to restart.
void NoReset(void*, TCryptoContext&) {}

TEST_F(DataEngineCryptoTest, InstalledHooksReplaceTheDefaultAndNullRestoresIt) {
  int inits = 0;
  engine_.SetCryptoInitHook(&inits, &XorInit);
  engine_.SetEncryptBlockHook(nullptr, &XorBlock);
  engine_.SetCryptoResetHook(nullptr, &NoReset);
  const Bytes key = {0x0F};
  TCryptoContext context = engine_.CryptoInit(key);
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(context.Size(), 1);
  Bytes buffer = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  engine_.EncryptBuffer(context, buffer);
  // The first eight bytes are XORed with 0x0F, so 0 becomes 0x0F and 7 becomes 0x08. The ninth
  // byte is a tail and keeps its value 8.
  EXPECT_EQ(buffer, (Bytes{0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 8}));

  // A null function brings the default back. The three hooks are restored together, because they
  // share one idea of what a context holds.
  engine_.SetCryptoInitHook(nullptr, nullptr);
  engine_.SetEncryptBlockHook(nullptr, nullptr);
  engine_.SetCryptoResetHook(nullptr, nullptr);
  TCryptoContext blowfish = SecretContext();
  EXPECT_EQ(blowfish.Size(), 4184);
  // The default refuses a context too small to be its own.
  EXPECT_THROW(engine_.EncryptBuffer(context, buffer), std::invalid_argument);
}

}  // namespace data_engine_crypto_test
