/*
 * ASCII range tests that hold whether char is signed or not: a byte from 0x80 up matches no class.
 */
#include "util/kv_char_class.h"

bool Kvb_IsAlphaChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Kvb_IsSpaceChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool Kvb_IsPunctuationChar(char c) {
  const bool graphic = c > ' ' && c < 0x7F;
  const bool alnum = Kvb_IsAlphaChar(c) || (c >= '0' && c <= '9');
  return graphic && !alnum && c != '\'' && c != '-';
}
