// Runs the tree buffer fuzz step over written trees and fixed-seed mutations of them.
#include <gtest/gtest.h>

#include <random>

#include "dbengine/sql/expression_reducer.h"
#include "dbengine/sql/expression_tree_buffer.h"
#include "evaluator_fixture.h"
#include "expression_buffer_fuzz.h"

namespace dbe::testing {
namespace {

using BufferFuzzTest = EvaluatorTest;

TEST_F(BufferFuzzTest, WrittenAndMutatedBuffersKeepTheInvariants) {
  const char* seeds[] = {
      "NOT (a > 1) AND -x < 2 OR Name || 'b' = 'c'",
      "Name LIKE 'a%' ESCAPE '\\' AND a IN (1, 2, 3) AND a BETWEEN 1 AND 2",
      "CASE a WHEN 1 THEN 'x' ELSE 'y' END = COALESCE(Name, 'z')",
      "Name = 'Smi*' OR UPPER(Notes) = UPPER('q')",
  };
  // Holds each seed twice, first as verified and then as reduced, so both shapes of tree get
  // mutated. push_back copies, which lets buffer be written again.
  std::vector<std::vector<std::uint8_t>> buffers;
  for (const char* text : seeds) {
    std::unique_ptr<TExpToken> tree = Verified(text, true);
    std::vector<std::uint8_t> buffer;
    WriteExpressionTree(tree.get(), buffer);
    buffers.push_back(buffer);
    const TEvaluationContext context{};
    std::unique_ptr<TExpToken> reduced = ReduceExpression(tree.get(), context, true, false);
    WriteExpressionTree(reduced.get(), buffer);
    buffers.push_back(buffer);
  }
  // The unedited buffers run first, so a failure here points at plain written trees and not at an
  // edit.
  for (const auto& buffer : buffers) {
    ASSERT_TRUE(FuzzExpressionBufferOnce(buffer.data(), buffer.size()));
  }
  // The C++ standard fixes the sequence of mt19937, and the draws use a plain remainder, so a
  // failing case number repeats on the next run.
  std::mt19937 random(20261213);
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::uint8_t> bytes = buffers[random() % buffers.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // The remainder needs a non-empty vector. The edits keep it so: the shortest cut, with at 0,
      // still leaves one byte.
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<std::uint8_t>(random()); break;
        case 1: bytes.resize(at + 1); break;
        case 2: bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
        // Pushes all later bytes back by four, and the inserted bytes read as -1 when taken
        // together as a signed 32-bit integer.
        default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, 0xFF); break;
      }
    }
    ASSERT_TRUE(FuzzExpressionBufferOnce(bytes.data(), bytes.size())) << "case " << i;
  }
}

}  // namespace
}  // namespace dbe::testing
