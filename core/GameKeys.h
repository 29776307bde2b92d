#pragma once
// The two keys the program hands to the engine: the value-script key (two
// lower-case letters and six digits) and the 20-character script key used for
// scrambled block scripts and for every field of lab and experiment files.
// Changing either makes every scrambled file written before unreadable.

constexpr const char kValueScriptKey[] = "kq302719";
constexpr const char kScriptKey[] = "Vb7Lq2Tx9Zp4Hm6wRc3N";
static_assert(sizeof(kValueScriptKey) - 1 == 8, "the value-script key has 8 characters");
static_assert(sizeof(kScriptKey) - 1 == 20, "the script key has 20 characters");
