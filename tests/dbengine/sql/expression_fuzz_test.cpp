// Runs the expression fuzz step over a fixed-seed stream of random and mutated inputs, so every
// test run (under the sanitizers) repeats the same few thousand cases.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "expression_fuzz.h"

namespace dbe::testing {
namespace {

const std::vector<std::string> kSeeds = {
    "a = 1 AND b <> 'x' OR NOT c IS NULL",
    "UPPER(Name) LIKE '%ab\\%%' ESCAPE '\\'",
    "x BETWEEN -1.5e3 AND #65 || 'y'",
    "t.[a b] IN (1, 2, ?) AND u.* = \"q\"",
    "CASE x WHEN 1 THEN 'a' ELSE NULL END",
    "CAST(x AS DECIMAL(10, 2)) + TRIM(BOTH ' ' FROM y)",
    "COUNT(*) > SUM(a MOD 2) /* c */ -- d\n",
    "a NOT IN (SELECT b FROM t WHERE c = 1)",
    "EXTRACT(YEAR FROM d) * POWER(2 TO 3) / RAND(RANGE 10)",
    "IF(a THEN b ELSE c) = COALESCE(d, e, f)",
    "SUBSTRING(s FROM 1 FOR 2) <= LEFT(s, 3)",
    "d > '2005-01-01' AND EXTRACT(YEAR FROM '2005-01-01 10:30') = 2005 OR t < '10:30'",
    "NULLIF(b, 'x') = COALESCE(b, s) AND IFNULL(a THEN 1 ELSE x) > 0",
    "IF(c THEN f ELSE q) * 2 > SUM(x) - AVG(a)",
    "CASE a WHEN 1 THEN y ELSE b END LIKE '%z%' AND c",
    "CAST(b AS VARCHAR(10)) || UPPER(s) = 'ab' OR CAST(NULL AS WIDECHAR(20)) IS NULL",
    "c AND NOT c OR TEXTSEARCH('w' IN b) AND TEXTOCCURS('w' IN y) > 1",
    "REPEAT(b FOR 3) = LEFT(y, 2) AND e - d > 1.5 AND F(a, b) > MOD(a, 2)",
};

// One custom function, F(integer, string) returning an integer, as the engine declares it.
void DeclareFunctions(void*, std::vector<TCustomFunctionInfo>& functions, std::int32_t) {
  functions.push_back({.Name = "F",
                       .ResultType = kDataTypeInteger,
                       .Arguments = {{kDataTypeInteger, kSubTypeNone},
                                     {kDataTypeString, kSubTypeNone}}});
}

const std::string kAlphabet = "ab1.eE+-*/|=<>()[]'\"#?,;!$@_ \r\n\t\xE9\xFF";

std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 4) {
      case 0:  // insert a character
        text.insert(at, 1, kAlphabet[random() % kAlphabet.size()]);
        break;
      case 1:  // delete a run
        if (at < text.size()) text.erase(at, 1 + random() % 3);
        break;
      case 2:  // replace a byte by any byte
        if (at < text.size()) text[at] = static_cast<char>(random() % 256);
        break;
      default:  // splice in part of another seed
        const std::string& other = kSeeds[random() % kSeeds.size()];
        text.insert(at, other.substr(random() % other.size()));
        break;
    }
  }
  return text;
}

std::string RandomText(std::mt19937& random) {
  std::string text(random() % 40, ' ');
  for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
  return text;
}

TEST(ExpressionFuzzTest, RandomAndMutatedInputsKeepTheInvariants) {
  TEngineInstance engine;
  engine.DataEngine().SetFunctionListHook(nullptr, &DeclareFunctions);
  engine.DataEngine().Startup("ledra.lck");
  // The seeds themselves, with every combination of the verifier's two switches.
  for (const std::string& seed : kSeeds) {
    for (const char flags : {'\x3F', '\x7F', '\xBF', '\xFF'}) {
      const std::string text = flags + seed;
      const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
      ASSERT_TRUE(FuzzExpressionOnce(data, text.size())) << text;
    }
  }
  std::mt19937 random(20240611);
  for (int i = 0; i < 4000; ++i) {
    std::string text = i % 3 == 0 ? RandomText(random)
                                   : Mutate(kSeeds[random() % kSeeds.size()], random);
    text.insert(text.begin(), static_cast<char>(random() % 256));
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    ASSERT_TRUE(FuzzExpressionOnce(data, text.size())) << "input " << i << ": " << text;
  }
}

}  // namespace
}  // namespace dbe::testing
