#pragma once
// The string constants whose roles constrain their texts, as the Parts use them (numbers are
// "string constant N"). The content lint enforces these; tests and the runtime may
// use the names instead of bare numbers. Roles of all other constants are noted beside their
// texts in content/constants.tsv.

#include <array>
#include <cstdint>

namespace tools::roles {

// The highest number the code uses is 386 (AudioClip), and nothing range-checks.
inline constexpr int32_t kMinimumPoolSize = 387;

inline constexpr int32_t kEmptyText = 26;          // no-argument exception message, every "" of the code
inline constexpr int32_t kZeroDigit = 38;          // "0" before a one-digit seconds value (6.126); link check (9.101)
inline constexpr int32_t kInvalidLink = 37;        // link literal refused by the check (9.101): the missing-property text
inline constexpr int32_t kTemplateSeparator = 39;  // one character: the template scan skips exactly one (9.101)
inline constexpr int32_t kTemplatePlaceholder = 42; // replaced by the value inside a base link (9.101)
inline constexpr int32_t kLineSeparator = 71;      // the line feed inserted by wrapping (6.125)
inline constexpr int32_t kTextEncoding = 72;       // encoding of the text pack and string table (5.103, 1.109)
inline constexpr int32_t kSubPackSeparator = 291;  // pack + this + i names sub-pack i (5.101); decimal point (6.126)
inline constexpr int32_t kVersionKey = 304;        // app.jad key of the version in the credits (4.103)
inline constexpr int32_t kVersionFallback = 305;

// Resource packs (5.107): start-up, text, sound, rider parameters, tracks, sprites, fonts,
// track-object sprites. Each may have sub-packs named pack + c291 + i.
inline constexpr std::array<int32_t, 8> kPackNames = { 1, 2, 3, 295, 296, 297, 298, 299 };
inline constexpr int32_t kSpritePack = 297; // entry N is sprite slot N
// Other archive resources: the media-type string table (5.103) and the promotion file (9.102).
inline constexpr std::array<int32_t, 2> kResourceNames = { 289, 25 };
// Record stores (4.107): the save store and the store Rms::probe opens.
inline constexpr std::array<int32_t, 2> kStoreNames = { 294, 76 };
// Record-store file names (3.113): path separator, file prefix, extension, record separator.
inline constexpr std::array<int32_t, 4> kStorePathPieces = { 270, 271, 272, 274 };

// app.jad keys the game reads: the version (4.103) and the promotion's keys (9.101): catalogue
// templates, link template, game-entry templates, catalogue link, featured text, list A, list B,
// direct link.
inline constexpr std::array<int32_t, 9> kPropertyKeys = { 304, 46, 53, 55, 56, 57, 60, 61, 70 };
// Keys whose whole value is a link handed to the browser.
inline constexpr std::array<int32_t, 2> kLinkKeys = { 56, 70 };
// The key whose value is the base link of the game entries (with the placeholder c42).
inline constexpr int32_t kLinkTemplateKey = 53;

// The MIDlet class the descriptor must name (class id 125).
inline constexpr const char* kMidletClass = "Quorvex";

}
