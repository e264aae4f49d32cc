// The byte-buffer form of an expression tree, in which filters travel between a remote session
// and its server and expressions come with field definitions: node records (TExpToken::
// WriteRecord) in pre-order, each node's offsets giving where its left subtree, right subtree and
// first argument start. Written and read with explicit stacks; reading checks every record
// against the buffer and refuses nesting of functions and predicates that evaluation could not
// follow.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "dbengine/sql/exp_token.h"

namespace dbe {

// Function and predicate nesting a read tree may have (the verifier's own limit).
inline constexpr int kMaxReadNestingDepth = 512;

// Writes the tree at the buffer's start (the buffer grows as needed) and returns the bytes
// written; 0 for a null root. Every argument entry must be a node (std::invalid_argument).
std::int32_t WriteExpressionTree(TExpToken* root, std::vector<std::uint8_t>& buffer);

// Reads the tree at the buffer's start; returns the position after it, 0 and no tree for an
// empty buffer. Raises EExpressionBufferCorrupt for a damaged buffer.
std::int32_t ReadExpressionTree(std::span<const std::uint8_t> buffer,
                                std::unique_ptr<TExpToken>& root);

// Kind numbers of a peer of engine version 4.05 or earlier: in memory 4, 5, 6, 7, 8 travel as
// 12, 4, 5, 6, 10. Applied to every node of the tree.
void ConvertTokenKindsForWrite(TExpToken* root);
void ConvertTokenKindsAfterRead(TExpToken* root);

}  // namespace dbe
